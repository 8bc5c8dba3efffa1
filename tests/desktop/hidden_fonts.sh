#!/bin/bash
# Runs the bundled-font tests with the system's fonts gone: /usr/share/fonts under an empty tmpfs in a mount
# namespace of our own (where the machine allows one), and fontconfig pointed at a configuration without fonts.
# Usage: hidden_fonts.sh TEST_BINARY
set -euo pipefail
test_binary=$1
filter='--gtest_filter=NoSystemFonts.*'
if unshare --user --map-root-user --mount true 2>/dev/null; then
  exec unshare --user --map-root-user --mount bash -c \
    'mount -t tmpfs tmpfs /usr/share/fonts && FIRELINE_FONTS_HIDDEN=1 exec "$0" "$1"' "$test_binary" "$filter"
fi
echo "hidden fonts: no mount namespace here, so /usr/share/fonts stays; only fontconfig's fonts are hidden"
exec "$test_binary" "$filter"
