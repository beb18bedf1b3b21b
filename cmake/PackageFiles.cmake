# What both packages carry beside the executable: the application icon in every
# size desktops and Windows ask for, and the third-party notices.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
# Tools that run on the build machine, never the cross toolchain's.
find_program(PELLORA_RSVG_CONVERT rsvg-convert NO_CMAKE_FIND_ROOT_PATH)
if(NOT PELLORA_RSVG_CONVERT)
    message(FATAL_ERROR "rsvg-convert (Debian package librsvg2-bin) is needed to draw the icons; "
                        "scripts/install-deps installs it")
endif()

set(PELLORA_PACKAGING "${PROJECT_BINARY_DIR}/packaging")
set(PELLORA_ICON_SVG "${PROJECT_SOURCE_DIR}/packaging/pellora.svg")
# 32 px is the window icon's own pixel art; every other size is drawn from the
# icon's vector form.
set(PELLORA_ICON_SIZES 16 32 48 64 128 256)
set(PELLORA_ICON_PNGS)
foreach(size ${PELLORA_ICON_SIZES})
    set(png "${PELLORA_PACKAGING}/icons/${size}x${size}/pellora.png")
    if(size EQUAL 32)
        add_custom_command(
            OUTPUT "${png}"
            COMMAND "${CMAKE_COMMAND}" -E make_directory "${PELLORA_PACKAGING}/icons/${size}x${size}"
            COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/packaging/rgba_to_png.py"
                    "${PROJECT_SOURCE_DIR}/src/app/icon.rgba" "${png}" 32
            DEPENDS "${PROJECT_SOURCE_DIR}/src/app/icon.rgba"
                    "${PROJECT_SOURCE_DIR}/packaging/rgba_to_png.py"
            COMMENT "Making the 32x32 icon from the window icon"
            VERBATIM)
    else()
        add_custom_command(
            OUTPUT "${png}"
            COMMAND "${CMAKE_COMMAND}" -E make_directory "${PELLORA_PACKAGING}/icons/${size}x${size}"
            COMMAND "${PELLORA_RSVG_CONVERT}" --width ${size} --height ${size} --format png
                    --output "${png}" "${PELLORA_ICON_SVG}"
            DEPENDS "${PELLORA_ICON_SVG}"
            COMMENT "Drawing the ${size}x${size} icon"
            VERBATIM)
    endif()
    list(APPEND PELLORA_ICON_PNGS "${png}")
endforeach()

# Regenerated on every build from this machine's Debian packages, and rewritten
# only when its text changes, so an updated copyright file is never missed.
set(PELLORA_NOTICES "${PELLORA_PACKAGING}/THIRD-PARTY-NOTICES.txt")
set(notices_options)
if(WIN32)
    list(APPEND notices_options --windows-deps "${PELLORA_WINDOWS_DEPS}")
endif()
add_custom_target(pellora_notices ALL
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${PELLORA_PACKAGING}"
    COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/packaging/third_party_notices.py"
            "${PELLORA_NOTICES}" ${notices_options}
    BYPRODUCTS "${PELLORA_NOTICES}"
    COMMENT "Collecting the third-party notices"
    VERBATIM)
add_custom_target(pellora_icons ALL DEPENDS ${PELLORA_ICON_PNGS})
