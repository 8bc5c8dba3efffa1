# The source folders of the runtime and the game, for the desktop build (src/CMakeLists.txt) and the browser build
# (cmake/web.cmake) alike, so a new folder reaches both.
set(FIRELINE_PLATFORM_DIRS src/platform src/platform/anim src/platform/audio src/platform/input src/platform/render
  src/platform/camera src/platform/ui src/platform/particles src/platform/res src/platform/host
  src/platform/backend/headless)
set(FIRELINE_GAME_DIRS src/app src/scene src/host src/effects src/menu src/weapons/shared src/weapons/mg
  src/weapons/other src/i18n src/banners src/desktop)
