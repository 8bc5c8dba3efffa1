# What `cmake --install` puts under the prefix: the game, its data beside it in share/fireline (content/ and the
# built assets/, the bundled font and its licence among them), the launcher entry, the software centre's entry,
# the logo as icons, the man page and the copyright. The binary finds its data relative to itself, so the
# installed tree can be moved anywhere. `make package` wraps the same files in a .deb (CPack, at the end).

include(GNUInstallDirs)

# The reverse-DNS id names the launcher entry, the icons, the metainfo and the window's class; the command stays
# `fireline`.
set(FIRELINE_APP_ID "io.github.fireline.Fireline")
target_compile_definitions(fireline PRIVATE FIRELINE_APP_ID="${FIRELINE_APP_ID}")

# Under /usr (the .deb, or a distribution's own build) the game goes where Debian keeps games, /usr/games; under
# any other prefix in bin/. Either way the data is found at <exe>/../share/fireline.
install(CODE "if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
  set(FIRELINE_BINDIR games)
else()
  set(FIRELINE_BINDIR ${CMAKE_INSTALL_BINDIR})
endif()")
install(TARGETS fireline RUNTIME DESTINATION "\${FIRELINE_BINDIR}")
# The SVG and sound recipes are only the sources of assets/; the game never reads them.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/content/ DESTINATION ${CMAKE_INSTALL_DATADIR}/fireline/content
        PATTERN "sprites" EXCLUDE PATTERN "sounds" EXCLUDE)
install(DIRECTORY ${FIRELINE_ASSET_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/fireline/assets)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${FIRELINE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${CMAKE_SOURCE_DIR}/packaging/${FIRELINE_APP_ID}.metainfo.xml
               ${CMAKE_BINARY_DIR}/packaging/${FIRELINE_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${FIRELINE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The logo at the launcher's usual sizes, and as drawn.
set(fireline_icon_svg ${CMAKE_SOURCE_DIR}/content/sprites/app/icon.svg)
set(fireline_icons)
foreach(size IN ITEMS 32 48 64 128 256 512)
  set(out ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps/${FIRELINE_APP_ID}.png)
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
install(FILES ${fireline_icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${FIRELINE_APP_ID}.svg)

# The man page (section 6, games) is written from --help by help2man, and kept compressed as Debian wants.
find_program(HELP2MAN help2man)
set(fireline_man ${CMAKE_BINARY_DIR}/man/fireline.6.gz)
if(HELP2MAN)
  add_custom_command(OUTPUT ${fireline_man}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${HELP2MAN} --section=6 --no-info --name "a machine-gun handling game"
            --include=${CMAKE_SOURCE_DIR}/packaging/fireline.h2m
            --output=${CMAKE_BINARY_DIR}/man/fireline.6 $<TARGET_FILE:fireline>
    COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/man/fireline.6
    DEPENDS fireline ${CMAKE_SOURCE_DIR}/packaging/fireline.h2m
    COMMENT "man page fireline(6)"
    VERBATIM)
  add_custom_target(man_page ALL DEPENDS ${fireline_man})
  install(FILES ${fireline_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
else()
  message(WARNING "help2man not found: no man page is installed (Debian package help2man; tools/install-deps "
                  "installs it)")
endif()

# The copyright (the game's and the bundled font's) and the changelog, where Debian looks for them.
set(fireline_changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${fireline_changelog}
  COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/packaging/changelog > ${fireline_changelog}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog
  COMMENT "changelog.gz")
add_custom_target(changelog ALL DEPENDS ${fireline_changelog})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${fireline_changelog}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/fireline)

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

# The launcher and software-centre entries pass the validators the software centres run.
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
find_program(APPSTREAMCLI appstreamcli)
add_test(NAME install.entries_validate
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/validate_entries.sh
                 ${CMAKE_SOURCE_DIR}/packaging/${FIRELINE_APP_ID}.desktop
                 ${CMAKE_BINARY_DIR}/packaging/${FIRELINE_APP_ID}.metainfo.xml ${CMAKE_SOURCE_DIR}/docs/screenshots)
set_tests_properties(install.entries_validate PROPERTIES SKIP_RETURN_CODE 77)

# make package: a .deb of the files above, installed under /usr, its library dependencies found by
# dpkg-shlibdeps; the package test installs it into a scratch root, plays it and runs lintian on it.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fireline)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Fireline developers")
set(CPACK_PACKAGE_CONTACT "The Fireline developers <fireline@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "machine-gun handling game")
set(CPACK_PACKAGE_DESCRIPTION "Pick one of the guns, load it, cock it, flip the selector off safe and
fire, with the report, the recoil, the muzzle flash, smoke, ejected shells
and a falling round counter. Played with the mouse, the keyboard, a touch
screen or a game controller.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://github.com/fireline/fireline")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_THREADS 0)  # xz on every core
# Debian wants 0755 folders; CPack otherwise keeps the build user's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
include(CPack)

# What ships is an optimised build: the sanitizer build is not packaged.
if(NOT FIRELINE_SANITIZE)
  add_test(NAME install.package_plays
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/package_test.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR} ${FIRELINE_APP_ID})
  set_tests_properties(install.package_plays PROPERTIES SKIP_RETURN_CODE 77)
endif()

# The browser's download carries every installed file of share/fireline (tools/web/pack --list).
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME install.web_carries_the_install
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/web/pack_test.py ${CMAKE_BINARY_DIR})
endif()
