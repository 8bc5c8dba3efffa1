#!/bin/bash
# The kill bench (not in CI): kills a headless game with SIGKILL while it keeps saving settings, KILLS times, and
# counts what is lost. Each save is acknowledged in the game's log file (flushed line by line) only after the store's
# save returned; an acknowledged save missing from settings.db afterwards is a loss, and must never happen.
#   bench/kill_saves.sh [BUILD_DIR (build/release)] [KILLS (1000)]
set -u
build=${1:-build/release}
kills=${2:-1000}
game="$build/fireline"
[ -x "$game" ] || { echo "kill_saves: no $game (build it first)" >&2; exit 2; }
command -v sqlite3 >/dev/null || { echo "kill_saves: needs the sqlite3 program" >&2; exit 2; }

work=$(mktemp -d /tmp/fireline-kill-XXXXXX)
trap 'rm -rf "$work"' EXIT
script="$work/saves.scn"
{
    echo "fresh"
    echo "boot"
    echo "frames 2"
    for i in $(seq 1 20000); do
        echo "pref kill_bench int $i"
        echo "echo saved $i"
        echo "frames 1"
    done
    echo "quit"
} > "$script"

lost=0 acked_runs=0 damaged=0 most=0
for k in $(seq 1 "$kills"); do
    dir="$work/data"
    rm -rf "$dir"
    "$game" --headless --data-dir "$dir" --scenario "$script" >/dev/null 2>&1 &
    pid=$!
    # Anywhere from start-up to well into the saves.
    sleep "0.$(printf '%03d' $((RANDOM % 400 + 20)))"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    acked=$(cat "$dir"/fireline.log.1 "$dir"/fireline.log 2>/dev/null | sed -n 's/^\(\S* \)\{0,1\}saved \([0-9]*\)$/\2/p' | tail -1)
    acked=${acked:-0}
    [ "$acked" -gt 0 ] && acked_runs=$((acked_runs + 1))
    [ "$acked" -gt "$most" ] && most=$acked
    stored=0
    if [ -f "$dir/settings.db" ]; then
        check=$(sqlite3 "$dir/settings.db" "PRAGMA integrity_check;" 2>&1)
        [ "$check" = "ok" ] || { damaged=$((damaged + 1)); echo "kill $k: settings.db damaged: $check"; }
        stored=$(sqlite3 "$dir/settings.db" "SELECT value FROM settings WHERE key='kill_bench';" 2>/dev/null)
        stored=${stored:-0}
    fi
    if [ "$stored" -lt "$acked" ]; then
        lost=$((lost + 1))
        echo "kill $k: save $acked was acknowledged, settings.db holds $stored"
    fi
done
echo "kills: $kills; runs killed after their first acknowledged save: $acked_runs (up to save $most)"
echo "acknowledged saves lost: $lost; damaged settings files: $damaged"
[ "$lost" -eq 0 ] && [ "$damaged" -eq 0 ]
