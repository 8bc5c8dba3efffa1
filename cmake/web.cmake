# The WebAssembly build (emcmake, preset "web"): the game as fireline.js and .wasm with the first part of its files
# in fireline.data (tools/web/build packs the streamed rest and lays out the site).
# SDL2, SDL2_ttf, freetype, SQLite and stb come from tools/web/build-deps (Debian's sources, built for wasm);
# there are no tests, benches or tools here: the desktop build makes the assets this build packs.
set(WEB_DEPS "${CMAKE_SOURCE_DIR}/build/web/deps" CACHE PATH "where tools/web/build-deps installed the libraries")
set(WEB_PACK "${CMAKE_SOURCE_DIR}/build/web/pack" CACHE PATH "content and assets as the browser downloads them")

function(web_sources out)
  set(all)
  foreach(d IN LISTS ARGN)
    file(GLOB s CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND all ${s})
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

web_sources(runtime_srcs ${FIRELINE_PLATFORM_DIRS} src/platform/log src/platform/store src/platform/image
  src/platform/wav src/platform/files src/platform/net src/platform/backend/sdl src/platform/web)
web_sources(game_srcs ${FIRELINE_GAME_DIRS})
# libcurl is the desktop's web loader; the browser fetches instead (src/platform/web). Offscreen pictures are
# for desktop screenshots.
list(FILTER runtime_srcs EXCLUDE REGEX "/(offscreen|web_loader)\\.cpp$")

add_executable(fireline ${runtime_srcs} ${game_srcs} ${CMAKE_SOURCE_DIR}/src/main_web.cpp)
set_target_properties(fireline PROPERTIES OUTPUT_NAME fireline SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_include_directories(fireline PRIVATE ${CMAKE_SOURCE_DIR}/src)
fireline_gun_table(fireline)
target_include_directories(fireline SYSTEM PRIVATE ${CMAKE_SOURCE_DIR}/src/platform/web/include ${WEB_DEPS}/include
  ${WEB_DEPS}/include/SDL2 ${WEB_DEPS}/include/stb)
# The desktop's warnings, less three this toolchain alone raises: EM_ASM's $0 arguments, libc++ 13's experimental
# coroutines, and the desktop-only members (libcurl's handle, the loopback mixer) left unused here.
# WebAssembly exceptions: World::guarded catches what a component throws, as on the desktop (without them a throw
# aborts the page). About 50 KB gzipped.
target_compile_options(fireline PRIVATE -fwasm-exceptions -include ${CMAKE_SOURCE_DIR}/src/platform/web/compat.h
  -Wall -Wextra -Wpedantic -Werror -Wno-missing-field-initializers -Wno-dollar-in-identifier-extension
  -Wno-deprecated-experimental-coroutine -Wno-unused-private-field)
target_compile_definitions(fireline PRIVATE FIRELINE_HAS_SDL=1 FIRELINE_VERSION="${PROJECT_VERSION}"
  FIRELINE_CONTENT_DIR="/game/content" FIRELINE_ASSET_DIR="/game/assets")
target_link_libraries(fireline PRIVATE ${WEB_DEPS}/lib/libSDL2_ttf.a ${WEB_DEPS}/lib/libfreetype.a
  ${WEB_DEPS}/lib/libSDL2.a ${WEB_DEPS}/lib/libsqlite3.a ${WEB_DEPS}/lib/libstb.a)
# -Oz at link: Binaryen's smallest output, for the module the game's loading screen waits for.
target_link_options(fireline PRIVATE -Oz -fwasm-exceptions -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sFETCH=1 -sFORCE_FILESYSTEM=1
  -lopenal -lidbfs.js -sEXPORTED_FUNCTIONS=_main,_fireline_web_hidden,_fireline_web_query -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString
  -sMIN_WEBGL_VERSION=1 -sENVIRONMENT=web "SHELL:--js-library ${CMAKE_SOURCE_DIR}/src/platform/web/draw_ratio.js" "SHELL:--preload-file ${WEB_PACK}/first/game@/game")
# The data package is made at link time from the pack: relink when tools/web/pack has laid it out anew.
set_property(TARGET fireline APPEND PROPERTY LINK_DEPENDS ${WEB_PACK}/stamp ${CMAKE_SOURCE_DIR}/src/platform/web/draw_ratio.js)
