#!/bin/bash
# Installs the game into a temporary prefix, moves the prefix somewhere else and plays from there: a headless
# scenario and a screenshot, run from an unrelated folder, with no path into the checkout in the binary.
# Also: `make install` with DESTDIR and PREFIX puts the same tree under DESTDIR/PREFIX.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR [CHECK_PATHS: yes (default) or no]
set -euo pipefail
build=$1
source=$(cd "$2" && pwd)
check_paths=${3:-yes}
play=$source/tests/fixtures/install/play.scn
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$tmp/first" --strip >/dev/null
mv "$tmp/first" "$tmp/moved"
prefix=$tmp/moved

id=io.github.fireline.Fireline
for f in bin/fireline share/fireline/content/app.json share/fireline/content/scenes/main.json \
         share/fireline/assets/app/icon.png share/fireline/assets/fonts/DejaVuSans.ttf \
         share/fireline/assets/fonts/DejaVuSans.LICENSE share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/256x256/apps/$id.png share/icons/hicolor/48x48/apps/$id.png \
         share/icons/hicolor/scalable/apps/$id.svg share/man/man6/fireline.6.gz share/doc/fireline/copyright; do
  [ -e "$prefix/$f" ] || fail "missing $f"
done
[ ! -e "$prefix/share/fireline/content/sprites" ] || fail "the SVG sources are installed"
grep -q '^Exec=fireline$' "$prefix/share/applications/$id.desktop" || fail "the launcher entry does not run fireline"
grep -q "^Icon=$id\$" "$prefix/share/applications/$id.desktop" || fail "the launcher entry has no icon"
grep -q "^StartupWMClass=$id\$" "$prefix/share/applications/$id.desktop" || fail "the launcher entry names no window class"
grep -a -F -q "$id" "$prefix/bin/fireline" || fail "the binary does not give its windows the class $id"
if [ "$check_paths" = yes ] && grep -a -F -q "$source" "$prefix/bin/fireline"; then fail "the installed binary names the checkout ($source)"; fi

mkdir "$tmp/elsewhere"
cd "$tmp/elsewhere"
"$prefix/bin/fireline" --headless --scenario "$play" >"$tmp/play.log" 2>&1 || { cat "$tmp/play.log"; fail "the scenario failed"; }
SDL_VIDEODRIVER=offscreen "$prefix/bin/fireline" --screenshot "$tmp/shot.png" --frames 30 --screen 640x360 \
  >"$tmp/shot.log" 2>&1 || { cat "$tmp/shot.log"; fail "the screenshot failed"; }
[ -s "$tmp/shot.png" ] || fail "no screenshot"

# Data gone: a clear error naming where it looked; --content-dir finds it where it went.
mv "$prefix/share/fireline" "$tmp/data"
if "$prefix/bin/fireline" --headless --scenario "$play" >"$tmp/none.log" 2>&1; then fail "ran without data"; fi
grep -q "no game data" "$tmp/none.log" || { cat "$tmp/none.log"; fail "no clear error"; }
grep -q -F "$prefix/share/fireline" "$tmp/none.log" || { cat "$tmp/none.log"; fail "the error does not say where it looked"; }
"$prefix/bin/fireline" --content-dir "$tmp/data" --headless --scenario "$play" >"$tmp/given.log" 2>&1 \
  || { cat "$tmp/given.log"; fail "--content-dir did not find the data"; }
if "$prefix/bin/fireline" --content-dir "$tmp/nowhere" --headless >"$tmp/bad.log" 2>&1; then fail "ran with a wrong --content-dir"; fi
grep -q -F "$tmp/nowhere" "$tmp/bad.log" || { cat "$tmp/bad.log"; fail "a wrong --content-dir is not named"; }

# make install honours PREFIX and DESTDIR (a staged install, as packagers make).
make -s -C "$source" -o build install BUILD="$build" PREFIX=/opt/fireline-test DESTDIR="$tmp/stage" >"$tmp/make-install.log" 2>&1 \
  || { cat "$tmp/make-install.log"; fail "make install with DESTDIR and PREFIX failed"; }
[ -x "$tmp/stage/opt/fireline-test/bin/fireline" ] || fail "make install did not honour DESTDIR and PREFIX"
[ -e "$tmp/stage/opt/fireline-test/share/applications/$id.desktop" ] || fail "make install left out the launcher entry"
echo "install test: installed, moved and played from $prefix"
