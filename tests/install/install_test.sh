#!/bin/bash
# Installs the game into a temporary prefix, moves the prefix somewhere else and plays from there: a headless
# scenario and a screenshot, run from an unrelated folder, with no path into the checkout in the binary.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR [CHECK_PATHS: yes (default) or no]
set -euo pipefail
build=$1
source=$(cd "$2" && pwd)
check_paths=${3:-yes}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$tmp/first" --strip >/dev/null
mv "$tmp/first" "$tmp/moved"
prefix=$tmp/moved

for f in bin/fireline share/fireline/content/app.json share/fireline/content/scenes/main.json \
         share/fireline/assets/app/icon.png share/applications/fireline.desktop \
         share/icons/hicolor/256x256/apps/fireline.png share/icons/hicolor/48x48/apps/fireline.png \
         share/icons/hicolor/scalable/apps/fireline.svg; do
  [ -e "$prefix/$f" ] || fail "missing $f"
done
[ ! -e "$prefix/share/fireline/content/sprites" ] || fail "the SVG sources are installed"
grep -q '^Exec=fireline$' "$prefix/share/applications/fireline.desktop" || fail "the launcher entry does not run fireline"
grep -q '^Icon=fireline$' "$prefix/share/applications/fireline.desktop" || fail "the launcher entry has no icon"
if [ "$check_paths" = yes ] && grep -a -F -q "$source" "$prefix/bin/fireline"; then fail "the installed binary names the checkout ($source)"; fi

cat > "$tmp/play.scn" <<'SCN'
fresh
boot
frames 100
tap Canvas/ContinueBtn
frames 3
seconds 1
expect-object InitMenu/Panel_main-menu1 /active true
expect-no-errors
SCN
mkdir "$tmp/elsewhere"
cd "$tmp/elsewhere"
"$prefix/bin/fireline" --headless --scenario "$tmp/play.scn" >"$tmp/play.log" 2>&1 || { cat "$tmp/play.log"; fail "the scenario failed"; }
SDL_VIDEODRIVER=offscreen "$prefix/bin/fireline" --screenshot "$tmp/shot.png" --frames 30 --screen 640x360 \
  >"$tmp/shot.log" 2>&1 || { cat "$tmp/shot.log"; fail "the screenshot failed"; }
[ -s "$tmp/shot.png" ] || fail "no screenshot"

# Data gone: a clear error naming where it looked; --content-dir finds it where it went.
mv "$prefix/share/fireline" "$tmp/data"
if "$prefix/bin/fireline" --headless --scenario "$tmp/play.scn" >"$tmp/none.log" 2>&1; then fail "ran without data"; fi
grep -q "no game data" "$tmp/none.log" || { cat "$tmp/none.log"; fail "no clear error"; }
grep -q -F "$prefix/share/fireline" "$tmp/none.log" || { cat "$tmp/none.log"; fail "the error does not say where it looked"; }
"$prefix/bin/fireline" --content-dir "$tmp/data" --headless --scenario "$tmp/play.scn" >"$tmp/given.log" 2>&1 \
  || { cat "$tmp/given.log"; fail "--content-dir did not find the data"; }
if "$prefix/bin/fireline" --content-dir "$tmp/nowhere" --headless >"$tmp/bad.log" 2>&1; then fail "ran with a wrong --content-dir"; fi
grep -q -F "$tmp/nowhere" "$tmp/bad.log" || { cat "$tmp/bad.log"; fail "a wrong --content-dir is not named"; }
echo "install test: installed, moved and played from $prefix"
