# The source folders of the runtime and the game, for the desktop build (src/CMakeLists.txt) and the browser build
# (cmake/web.cmake) alike, so a new folder reaches both.
set(FIRELINE_PLATFORM_DIRS src/platform src/platform/anim src/platform/audio src/platform/input src/platform/render
  src/platform/camera src/platform/ui src/platform/particles src/platform/res src/platform/host
  src/platform/backend/headless)

# The game's floors, lowest first. A folder includes only the runtime, its own floor's folder and the folders on
# the floors below it; folders sharing a floor (the weapon families and the touch helpers) never include each other. What a lower floor
# needs from a higher one goes by name (GameObject::send, World::post_callback) or through a hook the higher one
# sets (trigger_core::set_shot_effects). tests/platform/core/layering_test.cpp reads this list and holds it.
set(FIRELINE_GAME_FLOORS
  "state"
  "controls"
  "guns"
  "i18n"
  "host_facade"
  "settings"
  "weapons/shared"
  "weapons/touch weapons/mg weapons/rifle weapons/m60 weapons/rotary"
  "effects"
  "scene"
  "menu"
  "banners"
  "app"
  "desktop_host")

# Every folder of src/ is the runtime's, the runtime's own sample (src/sample, built on its own), or on a floor:
# a folder the list leaves out would compile nothing and register no component, so it stops the configure.
set(FIRELINE_GAME_DIRS)
foreach(floor IN LISTS FIRELINE_GAME_FLOORS)
  string(REPLACE " " ";" folders "${floor}")
  foreach(f IN LISTS folders)
    if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/src/${f})
      message(FATAL_ERROR "cmake/source_dirs.cmake: the floor folder src/${f} does not exist")
    endif()
    list(APPEND FIRELINE_GAME_DIRS src/${f})
  endforeach()
endforeach()
file(GLOB_RECURSE fireline_all_sources CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/src
  ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h)
foreach(file IN LISTS fireline_all_sources)
  get_filename_component(dir ${file} DIRECTORY)
  if(dir STREQUAL "" OR dir MATCHES "^(platform|sample)(/|$)")
    continue()
  endif()
  if(NOT "src/${dir}" IN_LIST FIRELINE_GAME_DIRS)
    message(FATAL_ERROR "src/${file}: its folder src/${dir} is on no floor of cmake/source_dirs.cmake; add it "
      "there (lowest floor it fits), or it builds nothing")
  endif()
endforeach()
