# What `cmake --install` puts under the prefix: the game, its data beside it in share/fireline (content/ and the
# built assets/), a launcher entry and the logo as icons. The binary finds its data relative to itself, so the
# installed tree can be moved anywhere.

include(GNUInstallDirs)

install(TARGETS fireline RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The SVG and sound recipes are only the sources of assets/; the game never reads them.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/content/ DESTINATION ${CMAKE_INSTALL_DATADIR}/fireline/content
        PATTERN "sprites" EXCLUDE PATTERN "sounds" EXCLUDE)
install(DIRECTORY ${FIRELINE_ASSET_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/fireline/assets)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/fireline.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The logo at the launcher's usual sizes, and as drawn.
set(fireline_icon_svg ${CMAKE_SOURCE_DIR}/content/sprites/app/icon.svg)
set(fireline_icons)
foreach(size IN ITEMS 32 48 64 128 256 512)
  set(out ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps/fireline.png)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps
    COMMAND ${RSVG_CONVERT} --format=png --width=${size} --height=${size} --output ${out} ${fireline_icon_svg}
    DEPENDS ${fireline_icon_svg}
    COMMENT "icon ${size}x${size}"
    VERBATIM)
  list(APPEND fireline_icons ${out})
endforeach()
add_custom_target(icons ALL DEPENDS ${fireline_icons})
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${fireline_icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME fireline.svg)

# The build tree's own copy, laid out as an installed share/fireline beside the binary.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/share/fireline)
file(CREATE_LINK ${CMAKE_SOURCE_DIR}/content ${CMAKE_BINARY_DIR}/share/fireline/content SYMBOLIC)
file(CREATE_LINK ${FIRELINE_ASSET_DIR} ${CMAKE_BINARY_DIR}/share/fireline/assets SYMBOLIC)

# Installed, moved and played from elsewhere (after the whole build: the binary, assets and icons).
# GCC's sanitizers keep their source locations unmapped by -ffile-prefix-map, so a sanitizer build is not checked
# for paths into the checkout (what is shipped is never one).
if(FIRELINE_SANITIZE)
  set(install_path_check no)
else()
  set(install_path_check yes)
endif()
add_test(NAME install.moved_prefix_plays
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/install_test.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR}
                 ${install_path_check})
# The browser's download carries every installed file of share/fireline (tools/web/pack --list).
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME install.web_carries_the_install
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/web/pack_test.py ${CMAKE_BINARY_DIR})
endif()
