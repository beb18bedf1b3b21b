# Install rules and the Debian package: `cpack -G DEB` in the build directory gives
# pellora_<version>_amd64.deb with the executable, its desktop entry and its icon.
# Only what a user runs is installed; test tools and benchmarks have no install rules.
include(GNUInstallDirs)

find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(PELLORA_ICON_PNG "${PROJECT_BINARY_DIR}/packaging/pellora.png")
add_custom_command(
    OUTPUT "${PELLORA_ICON_PNG}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${PROJECT_BINARY_DIR}/packaging"
    COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/packaging/rgba_to_png.py"
            "${PROJECT_SOURCE_DIR}/src/app/icon.rgba" "${PELLORA_ICON_PNG}" 32
    DEPENDS "${PROJECT_SOURCE_DIR}/src/app/icon.rgba" "${PROJECT_SOURCE_DIR}/packaging/rgba_to_png.py"
    COMMENT "Making the 32x32 application icon"
    VERBATIM)
add_custom_target(pellora_icon ALL DEPENDS "${PELLORA_ICON_PNG}")

install(TARGETS pellora RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES "${PROJECT_SOURCE_DIR}/packaging/pellora.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${PELLORA_ICON_PNG}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps")

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "pellora")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Pellora")
set(CPACK_PACKAGE_CONTACT "Pellora developers <dev@pellora.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
# The dev build carries debug information; the package does not need it.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_NAME "pellora")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
# The summary is the package's first description line; CPack indents the rest.
set(CPACK_PACKAGE_DESCRIPTION "Shows the Pellora web application in a desktop window.
Its flea tooltip reads the name of the item under the mouse from the game's own
tooltip and shows that item's information in a small click-through overlay
beside the cursor. Needs an X11 session (or XWayland). The OCR language data is
downloaded from the service on first use.")
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PELLORA_SERVICE_ORIGIN}")
# Library packages (GTK, WebKitGTK, X11, Tesseract, libcurl, libsodium) come from the
# executable's own links; links to other sites open in the desktop's browser.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)

if(PELLORA_TESTS AND NOT PELLORA_SANITIZE)
    # Builds, installs, runs and removes the package on this machine (root only).
    # A sanitizer build is never shipped, so it has no package test.
    add_test(NAME package_deb
             COMMAND bash "${PROJECT_SOURCE_DIR}/tests/packaging/deb_test.sh" "${PROJECT_BINARY_DIR}")
    set_tests_properties(package_deb PROPERTIES LABELS package TIMEOUT 900 SKIP_RETURN_CODE 77)
endif()
