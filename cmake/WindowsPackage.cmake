# The Windows Installer package: Pellora.msi in the build directory, made by wixl from
# packaging/pellora.wxs with the built pellora.exe, the icon and the project version.
# wixl runs on the build machine, not the target: it is looked up outside the
# cross toolchain's root.
find_program(PELLORA_WIXL wixl NO_CMAKE_FIND_ROOT_PATH)
if(NOT PELLORA_WIXL)
    message(FATAL_ERROR "wixl (Debian package wixl) is needed to build Pellora.msi; "
                        "scripts/install-deps installs it")
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(PELLORA_ICON_PNG "${PROJECT_BINARY_DIR}/packaging/pellora.png")
set(PELLORA_ICON_ICO "${PROJECT_BINARY_DIR}/packaging/pellora.ico")
add_custom_command(
    OUTPUT "${PELLORA_ICON_ICO}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${PROJECT_BINARY_DIR}/packaging"
    COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/packaging/rgba_to_png.py"
            "${PROJECT_SOURCE_DIR}/src/app/icon.rgba" "${PELLORA_ICON_PNG}" 32
    COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/packaging/png_to_ico.py"
            "${PELLORA_ICON_PNG}" "${PELLORA_ICON_ICO}"
    DEPENDS "${PROJECT_SOURCE_DIR}/src/app/icon.rgba" "${PROJECT_SOURCE_DIR}/packaging/rgba_to_png.py"
            "${PROJECT_SOURCE_DIR}/packaging/png_to_ico.py"
    COMMENT "Making the 32x32 Windows icon"
    VERBATIM)

# wixl refuses absolute source paths: it takes them relative to its working directory.
set(PELLORA_MSI "${PROJECT_BINARY_DIR}/Pellora.msi")
add_custom_command(
    OUTPUT "${PELLORA_MSI}"
    COMMAND "${PELLORA_WIXL}" --arch x64 -D "Version=${PROJECT_VERSION}"
            -D "Exe=$<PATH:RELATIVE_PATH,$<TARGET_FILE:pellora>,${PROJECT_BINARY_DIR}>"
            -D "Icon=packaging/pellora.ico"
            -o "${PELLORA_MSI}" "${PROJECT_SOURCE_DIR}/packaging/pellora.wxs"
    WORKING_DIRECTORY "${PROJECT_BINARY_DIR}"
    DEPENDS pellora "${PROJECT_SOURCE_DIR}/packaging/pellora.wxs" "${PELLORA_ICON_ICO}"
    COMMENT "Making Pellora.msi ${PROJECT_VERSION}"
    VERBATIM)
add_custom_target(pellora_msi ALL DEPENDS "${PELLORA_MSI}")
