#!/bin/bash
# The launcher entry through desktop-file-validate and the software centre's metainfo through appstreamcli, as
# the desktops and software centres read them. A validator that is not installed is skipped, and says so.
# Every screenshot the metainfo names is one of ours, in SCREENSHOT_DIR (made by tools/screenshots/run).
# Usage: validate_entries.sh DESKTOP_FILE METAINFO_FILE SCREENSHOT_DIR
set -uo pipefail
desktop=$1
metainfo=$2
shots=$3
ran=0
status=0
names=$(grep -o '<image[^>]*>[^<]*</image>' "$metainfo" | sed 's|.*/\([^/<]*\)</image>|\1|')
[ -n "$names" ] || { echo "the metainfo names no screenshot"; status=1; }
for n in $names; do
  [ -s "$shots/$n" ] || { echo "the metainfo's screenshot $n is not in $shots (tools/screenshots/run makes it)"; status=1; }
done
if command -v desktop-file-validate >/dev/null; then
  ran=1
  out=$(desktop-file-validate "$desktop" 2>&1) || status=1
  # It reports hints and warnings with a zero exit; none is wanted.
  if [ -n "$out" ]; then echo "$out"; status=1; fi
else
  echo "SKIPPED: desktop-file-validate is not installed (Debian package desktop-file-utils): the launcher entry is unchecked"
fi
if command -v appstreamcli >/dev/null; then
  ran=1
  appstreamcli validate --no-net --explain "$metainfo" || status=1
else
  echo "SKIPPED: appstreamcli is not installed (Debian package appstream): the metainfo is unchecked"
fi
[ "$ran" = 1 ] || exit 77
exit $status
