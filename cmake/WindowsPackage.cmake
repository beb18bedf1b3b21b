# pellora.exe's resources (icon, application manifest, version) and the Windows
# Installer package: Pellora.msi in the build directory, made by wixl from
# packaging/pellora.wxs with the built pellora.exe, the icon, the licence and the
# third-party notices.
# wixl runs on the build machine, not the target: it is looked up outside the
# cross toolchain's root.
find_program(PELLORA_WIXL wixl NO_CMAKE_FIND_ROOT_PATH)
find_program(PELLORA_MSIBUILD msibuild NO_CMAKE_FIND_ROOT_PATH)
if(NOT PELLORA_WIXL OR NOT PELLORA_MSIBUILD)
    message(FATAL_ERROR "wixl and msibuild (Debian packages wixl, msitools) are needed to build "
                        "Pellora.msi; scripts/install-deps installs them")
endif()
include(cmake/PackageFiles.cmake)

# The icon Explorer, the taskbar and Add/Remove Programs show, in their sizes.
set(PELLORA_ICON_ICO "${PELLORA_PACKAGING}/pellora.ico")
set(ico_sizes 16 32 48 64 256)
set(ico_pngs)
foreach(size png IN ZIP_LISTS PELLORA_ICON_SIZES PELLORA_ICON_PNGS)
    if(size IN_LIST ico_sizes)
        list(APPEND ico_pngs "${png}")
    endif()
endforeach()
add_custom_command(
    OUTPUT "${PELLORA_ICON_ICO}"
    COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/packaging/png_to_ico.py"
            "${PELLORA_ICON_ICO}" ${ico_pngs}
    DEPENDS ${ico_pngs} "${PROJECT_SOURCE_DIR}/packaging/png_to_ico.py"
    COMMENT "Making the Windows icon"
    VERBATIM)

# windres reads the version from the resource script, the manifest and icon from files.
enable_language(RC)
string(REPLACE "." "," PELLORA_VERSION_COMMAS "${PELLORA_VERSION}")
set(PELLORA_MANIFEST "${PELLORA_PACKAGING}/pellora.manifest")
configure_file("${PROJECT_SOURCE_DIR}/packaging/windows/pellora.manifest.in" "${PELLORA_MANIFEST}" @ONLY)
set(rc "${PELLORA_PACKAGING}/pellora.rc")
configure_file("${PROJECT_SOURCE_DIR}/packaging/windows/pellora.rc.in" "${rc}" @ONLY)
set_source_files_properties("${rc}" PROPERTIES OBJECT_DEPENDS "${PELLORA_ICON_ICO};${PELLORA_MANIFEST}")
target_sources(pellora PRIVATE "${rc}")

set(PELLORA_MSI "${PROJECT_BINARY_DIR}/Pellora.msi")
set(PELLORA_LICENSE_TXT "${PELLORA_PACKAGING}/LICENSE.txt")
add_custom_command(
    OUTPUT "${PELLORA_LICENSE_TXT}"
    COMMAND "${CMAKE_COMMAND}" -E copy "${PROJECT_SOURCE_DIR}/LICENSE" "${PELLORA_LICENSE_TXT}"
    DEPENDS "${PROJECT_SOURCE_DIR}/LICENSE"
    VERBATIM)
add_custom_command(
    OUTPUT "${PELLORA_MSI}"
    COMMAND bash "${PROJECT_SOURCE_DIR}/packaging/windows/make_msi.sh" "${PELLORA_MSI}"
            "${PELLORA_VERSION}" "${PROJECT_BINARY_DIR}" "${PELLORA_SERVICE_ORIGIN}"
    DEPENDS pellora pellora_notices "${PELLORA_NOTICES}" "${PELLORA_LICENSE_TXT}" "${PELLORA_ICON_ICO}"
            "${PROJECT_SOURCE_DIR}/packaging/pellora.wxs" "${PROJECT_SOURCE_DIR}/packaging/windows/make_msi.sh"
    COMMENT "Making Pellora.msi ${PELLORA_VERSION}"
    VERBATIM)
add_custom_target(pellora_msi ALL DEPENDS "${PELLORA_MSI}")
