# Sourced by the web scripts: Debian's emscripten with a writable config and cache of our own under build/web
# (Debian freezes its cache), and node's module path so the toolchain finds Debian's node-acorn.
WEB="${WEB:-$ROOT/build/web}"
mkdir -p "$WEB"
if [ ! -f "$WEB/emscripten.cfg" ]; then
    rm -rf "$WEB/em-cache"
    cp -a /usr/share/emscripten/cache "$WEB/em-cache"
    sed -e 's/^FROZEN_CACHE = True/FROZEN_CACHE = False/' /usr/share/emscripten/.emscripten >"$WEB/emscripten.cfg.tmp"
    printf "\nCACHE = '%s'\n" "$WEB/em-cache" >>"$WEB/emscripten.cfg.tmp"
    mv "$WEB/emscripten.cfg.tmp" "$WEB/emscripten.cfg"
fi
export EM_CONFIG="$WEB/emscripten.cfg"
export NODE_PATH=/usr/share/nodejs
