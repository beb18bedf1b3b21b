# Install rules and the Debian package: `cpack -G DEB` in the build directory gives
# pellora_<version>_amd64.deb with the executable, its desktop entry, icons, AppStream
# metadata, manual page, and the copyright, changelog, licence and notices files.
# Only what a user runs is installed; test tools and benchmarks have no install rules.
include(GNUInstallDirs)
include(cmake/PackageFiles.cmake)

# Dates in the changelog, manual page and metadata: SOURCE_DATE_EPOCH when the
# caller sets it (scripts/release does), else the last commit's, else now.
set(unset_epoch OFF)
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND git -C "${PROJECT_SOURCE_DIR}" log -1 --format=%ct
                    OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(commit_time MATCHES "^[0-9]+$")
        set(ENV{SOURCE_DATE_EPOCH} "${commit_time}")
        set(unset_epoch ON)
    endif()
endif()
string(TIMESTAMP PELLORA_PACKAGE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP PELLORA_COPYRIGHT_YEARS "%Y" UTC)
string(TIMESTAMP PELLORA_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
if(unset_epoch)
    unset(ENV{SOURCE_DATE_EPOCH})
endif()
# From the project's first year to this package's.
execute_process(COMMAND git -C "${PROJECT_SOURCE_DIR}" log --reverse --format=%cd --date=format:%Y
                OUTPUT_VARIABLE first_year ERROR_QUIET)
string(SUBSTRING "${first_year}" 0 4 first_year)
if(first_year MATCHES "^[0-9][0-9][0-9][0-9]$" AND first_year LESS PELLORA_COPYRIGHT_YEARS)
    set(PELLORA_COPYRIGHT_YEARS "${first_year}-${PELLORA_COPYRIGHT_YEARS}")
endif()

# The licence as a copyright-file paragraph: its permission text, indented, empty lines as ".".
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" licence)
string(FIND "${licence}" "Permission is hereby granted" start)
if(start EQUAL -1)
    message(FATAL_ERROR "LICENSE does not hold the MIT permission text")
endif()
string(SUBSTRING "${licence}" ${start} -1 licence)
string(STRIP "${licence}" licence)
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence "${licence}")
set(PELLORA_LICENSE_PARAGRAPH " ${licence}")

set(deb "${PELLORA_PACKAGING}/deb")
configure_file("${PROJECT_SOURCE_DIR}/packaging/deb/copyright.in" "${deb}/copyright" @ONLY)
configure_file("${PROJECT_SOURCE_DIR}/packaging/deb/changelog.in" "${deb}/gz/changelog" @ONLY)
configure_file("${PROJECT_SOURCE_DIR}/packaging/pellora.1.in" "${deb}/gz/pellora.1" @ONLY)
set(PELLORA_METAINFO "${deb}/${PELLORA_IDENTIFIER}.metainfo.xml")
configure_file("${PROJECT_SOURCE_DIR}/packaging/pellora.metainfo.xml.in" "${PELLORA_METAINFO}" @ONLY)
# Debian wants them compressed to the maximum, with no name or time in the header.
foreach(name changelog pellora.1)
    add_custom_command(
        OUTPUT "${deb}/gz/${name}.gz"
        COMMAND gzip -9 -n -k -f "${deb}/gz/${name}"
        DEPENDS "${deb}/gz/${name}"
        VERBATIM)
    list(APPEND deb_gz "${deb}/gz/${name}.gz")
endforeach()
add_custom_target(pellora_deb_files ALL DEPENDS ${deb_gz})

set(doc "${CMAKE_INSTALL_DATADIR}/doc/pellora")
install(TARGETS pellora_packaged RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES "${PROJECT_SOURCE_DIR}/packaging/pellora.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
foreach(size png IN ZIP_LISTS PELLORA_ICON_SIZES PELLORA_ICON_PNGS)
    install(FILES "${png}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
endforeach()
install(FILES "${PELLORA_ICON_SVG}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
install(FILES "${PELLORA_METAINFO}" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${deb}/gz/pellora.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${deb}/copyright" "${deb}/gz/changelog.gz" "${PROJECT_SOURCE_DIR}/LICENSE"
              "${PELLORA_NOTICES}"
        DESTINATION "${doc}")

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "pellora")
set(CPACK_PACKAGE_VERSION "${PELLORA_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Pellora developers")
set(CPACK_PACKAGE_CONTACT "The Pellora developers <dev@pellora.app>")
# The first description line says what it does; CPack indents the rest.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "game companion window with an OCR item tooltip")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
# The dev build carries debug information; the package does not need it.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_NAME "pellora")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION "Pellora shows the Pellora web application in a desktop window beside
Escape from Tarkov. Its flea tooltip reads the name of the item under the
mouse from the game's own tooltip and shows that item's information in a
small click-through overlay beside the cursor. Needs an X11 session (or
XWayland). The OCR language data is downloaded from the service on first use.")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PELLORA_SERVICE_ORIGIN}")
# Library packages (GTK, WebKitGTK, X11, Tesseract, libcurl, libsodium) come from the
# executable's own links; links to other sites open in the desktop's browser.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)

if(PELLORA_TESTS AND NOT PELLORA_SANITIZE)
    # Builds the package, checks it with lintian, desktop-file-validate and appstreamcli,
    # then installs, runs and removes it on this machine (root only). A sanitizer
    # build is never shipped, so it has no package test.
    add_test(NAME package_deb
             COMMAND bash "${PROJECT_SOURCE_DIR}/tests/packaging/deb_test.sh" "${PROJECT_BINARY_DIR}")
    set_tests_properties(package_deb PROPERTIES LABELS packaging TIMEOUT 900 SKIP_RETURN_CODE 77)
    # What scripts/release refuses before it builds anything.
    add_test(NAME release_refusals
             COMMAND bash "${PROJECT_SOURCE_DIR}/tests/packaging/release_refusals_test.sh")
    set_tests_properties(release_refusals PROPERTIES LABELS packaging TIMEOUT 120)
endif()
