#!/bin/bash
# The player's folders with the real game in a window (SDL's offscreen driver): an older version's single folder
# moved over once, file by file, with nothing lost and a line in the log; a second run moves nothing; --data-dir
# keeps everything in one folder; the log file's lines carry times and the headless driver's output does not.
# Usage: folders_test.sh GAME_BINARY SOURCE_DIR
set -euo pipefail
game=$1
play=$2/tests/fixtures/install/play.scn
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "folders test: $*" >&2; exit 1; }
export SDL_VIDEODRIVER=offscreen HOME=$tmp/home
export XDG_DATA_HOME=$tmp/xdg/data XDG_CONFIG_HOME=$tmp/xdg/config XDG_CACHE_HOME=$tmp/xdg/cache XDG_STATE_HOME=$tmp/xdg/state
old=$XDG_DATA_HOME/fireline
window() { "$game" --frames 20 --screen 640x360 "$@" >>"$tmp/window.log" 2>&1 || { cat "$tmp/window.log"; fail "the window run failed"; }; }

# An older version's folder: what a window writes there, and the files a longer game would have added.
window --data-dir "$old"
mkdir -p "$old/desktop"
printf '{"fireToggle":true,"columnLeft":false}\n' >"$old/desktop/controls.json"
printf 'picture %s\n' 1 >"$old/Com1.png"
printf 'picture %s\n' 2 >"$old/Com2.png"
printf '2026-12-01 10:00:00\tgame_start\n' >"$old/desktop/analytics.log"
printf 'older analytics\n' >"$old/desktop/analytics.old.log"
printf 'older log\n' >"$old/fireline.log.1"
printf '{"name":"Ana"}\n' >"$old/desktop/profile.json"
declare -A where=(
  [settings.db]=data [desktop/profile.json]=data
  [window.json]=config [fireline-alsoft.conf]=config [desktop/controls.json]=config
  [Com1.png]=cache [Com2.png]=cache
  [fireline.log]=state [fireline.log.1]=state [desktop/analytics.log]=state [desktop/analytics.old.log]=state)
for f in "${!where[@]}"; do
  [ -f "$old/$f" ] || fail "the older folder was not laid out as expected: no $f"
  cp "$old/$f" "$tmp/before.$(echo "$f" | tr / _)"
done

window
for f in "${!where[@]}"; do
  now="$tmp/xdg/${where[$f]}/fireline/$f"
  [ -f "$now" ] || fail "$f is not in the ${where[$f]} folder"
  if [ "${where[$f]}" != data ]; then [ ! -e "$old/$f" ] || fail "$f is still in the data folder as well"; fi
  before="$tmp/before.$(echo "$f" | tr / _)"
  case "$f" in
    settings.db | window.json) ;;  # the game itself writes these again
    fireline.log | desktop/analytics.log)  # appended to: the old lines come first
      cmp -s -n "$(stat -c %s "$before")" "$before" "$now" || fail "$f lost its older lines" ;;
    *) cmp -s "$before" "$now" || fail "$f changed on the way" ;;
  esac
done
log=$XDG_STATE_HOME/fireline/fireline.log
[ "$(grep -c 'folders: moved 9 files' "$log")" = 1 ] || { cat "$log"; fail "the log does not say once what was moved"; }
tail -n 5 "$log" | grep -q -v -E '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}Z ' \
  && { tail -n 5 "$log"; fail "the log's lines do not start with their time"; }

window
[ "$(grep -c 'folders: moved' "$log")" = 1 ] || fail "a second run moved something again"
[ "$(ls "$XDG_CONFIG_HOME/fireline")" = "$(printf 'desktop\nfireline-alsoft.conf\nwindow.json')" ] || {
  ls -R "$XDG_CONFIG_HOME/fireline"; fail "the config folder holds more than its files"; }

# Links planted in the new folders lead nowhere: the files they point at stay as they were.
printf 'not the game'"'"'s\n' >"$tmp/outside.txt"
for f in "$XDG_STATE_HOME/fireline/fireline.log" "$XDG_CONFIG_HOME/fireline/fireline-alsoft.conf" \
         "$XDG_CONFIG_HOME/fireline/window.json"; do
  rm -f "$f"
  ln -s "$tmp/outside.txt" "$f"
done
window
[ "$(cat "$tmp/outside.txt")" = "not the game's" ] || fail "a file was written through a link in the player's folders"

# --data-dir: one folder for everything, the XDG ones untouched.
export XDG_DATA_HOME=$tmp/none/data XDG_CONFIG_HOME=$tmp/none/config XDG_CACHE_HOME=$tmp/none/cache XDG_STATE_HOME=$tmp/none/state
window --data-dir "$tmp/one"
for f in settings.db window.json fireline-alsoft.conf fireline.log; do
  [ -f "$tmp/one/$f" ] || fail "--data-dir did not keep $f in its folder"
done
# (Others write there, the sound server's client say; our own folders stay unmade.)
for k in data config cache state; do
  [ ! -e "$tmp/none/$k/fireline" ] || { find "$tmp/none"; fail "--data-dir still wrote to the XDG $k folder"; }
done

# The headless driver's log stays without times, so a scenario prints the same every run.
"$game" --headless --data-dir "$tmp/headless" --scenario "$play" >"$tmp/headless.out" 2>&1 || { cat "$tmp/headless.out"; fail "the scenario failed"; }
grep -q -E '^[0-9]{4}-[0-9]{2}-[0-9]{2}T' "$tmp/headless.out" && fail "the headless driver's log has times"
grep -q -E '^[0-9]{4}-[0-9]{2}-[0-9]{2}T' "$tmp/headless/fireline.log" || fail "the headless run's log file has no times"
echo "folders test: moved once with nothing lost, a second run moved nothing, --data-dir kept one folder"
