#!/bin/bash
# Builds the .deb (CPack, as `make package` does), checks what it declares and holds, unpacks it into a scratch
# root and plays a scenario with the installed binary from there; lintian, where installed, finds no error in it.
# Usage: package_test.sh BUILD_DIR SOURCE_DIR APP_ID
set -euo pipefail
build=$(cd "$1" && pwd)
play=$(cd "$2" && pwd)/tests/fixtures/install/play.scn
id=$3
fail() { echo "package test: $*" >&2; exit 1; }
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed (Debian packages cmake, dpkg-dev): no package is built"; exit 77; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

(cd "$build" && cpack -G DEB -B "$tmp/out" >"$tmp/cpack.log" 2>&1) || { cat "$tmp/cpack.log"; fail "cpack failed"; }
deb=$(ls "$tmp"/out/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { cat "$tmp/cpack.log"; fail "cpack made no .deb"; }

dpkg-deb --field "$deb" Package Section Depends >"$tmp/fields"
grep -q '^Package: fireline$' "$tmp/fields" || fail "the package is not called fireline"
grep -q '^Section: games$' "$tmp/fields" || fail "the package is not in games"
for lib in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libopenal1 libsqlite3-0 libcurl4 libfontconfig1; do
  grep -q "^Depends:.*\b$lib\b" "$tmp/fields" || { cat "$tmp/fields"; fail "the dependencies leave out $lib"; }
done

root=$tmp/root
dpkg-deb -x "$deb" "$root"
for f in usr/games/fireline usr/share/fireline/content/app.json usr/share/fireline/assets/fonts/DejaVuSans.ttf \
         usr/share/fireline/assets/fonts/DejaVuSans.LICENSE usr/share/applications/$id.desktop \
         usr/share/metainfo/$id.metainfo.xml usr/share/icons/hicolor/256x256/apps/$id.png \
         usr/share/icons/hicolor/scalable/apps/$id.svg usr/share/man/man6/fireline.6.gz \
         usr/share/doc/fireline/copyright usr/share/doc/fireline/changelog.gz; do
  [ -e "$root/$f" ] || fail "the package holds no $f"
done
zcat "$root/usr/share/man/man6/fireline.6.gz" | grep -q 'screenshot' || fail "the man page does not tell the options"

cd "$tmp"
"$root/usr/games/fireline" --headless --scenario "$play" >"$tmp/play.log" 2>&1 \
  || { cat "$tmp/play.log"; fail "the installed game did not play the scenario"; }

if command -v lintian >/dev/null; then
  # Errors fail the test; warnings and notes are shown.
  lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian found errors in the package"
else
  echo "SKIPPED: lintian is not installed (Debian package lintian): the package is not linted"
fi
echo "package test: $(basename "$deb") installed into a scratch root and played"
