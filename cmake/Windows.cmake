# Cross build with mingw-w64. Tesseract, Leptonica and libsodium are static
# libraries built once from Debian's sources by scripts/windows-deps; its prefix
# comes in as PELLORA_WINDOWS_DEPS.
set(PELLORA_WINDOWS_DEPS "" CACHE PATH "Prefix of the static Windows libraries (scripts/windows-deps)")
if(NOT EXISTS "${PELLORA_WINDOWS_DEPS}/lib/libtesseract53.a")
    message(FATAL_ERROR "PELLORA_WINDOWS_DEPS must name the prefix that scripts/windows-deps prints")
endif()
set(deps "${PELLORA_WINDOWS_DEPS}")
add_library(pellora_windows_engines INTERFACE)
target_include_directories(pellora_windows_engines SYSTEM INTERFACE "${deps}/include"
                           "${deps}/include/leptonica")
target_compile_definitions(pellora_windows_engines INTERFACE SODIUM_STATIC)
target_link_libraries(pellora_windows_engines INTERFACE "${deps}/lib/libtesseract53.a"
                      "${deps}/lib/libleptonica-1.82.0.a" "${deps}/lib/libsodium.a" ws2_32)
target_link_libraries(pellora_ext PUBLIC pellora_windows_engines)

# The Windows backend: the only code that names Win32. Its own headers are its business.
file(GLOB PELLORA_WINDOWS_SOURCES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/platform/windows/*.cpp")
add_library(pellora_platform_windows STATIC ${PELLORA_WINDOWS_SOURCES})
set(PELLORA_WINDOWS_VIEW "${PROJECT_BINARY_DIR}/rooms/platform_windows")
file(REMOVE_RECURSE "${PELLORA_WINDOWS_VIEW}")
file(MAKE_DIRECTORY "${PELLORA_WINDOWS_VIEW}/platform")
file(CREATE_LINK "${PROJECT_SOURCE_DIR}/src/platform/windows"
     "${PELLORA_WINDOWS_VIEW}/platform/windows" SYMBOLIC)
add_library(pellora_platform_windows_parts INTERFACE)
target_include_directories(pellora_platform_windows_parts INTERFACE "${PELLORA_WINDOWS_VIEW}")
target_compile_definitions(pellora_platform_windows_parts INTERFACE UNICODE _UNICODE
                           WIN32_LEAN_AND_MEAN NOMINMAX)
target_link_libraries(pellora_platform_windows PUBLIC pellora_platform pellora_webview
                      PRIVATE pellora_platform_windows_parts)
target_link_libraries(pellora_platform_windows PUBLIC psapi user32 gdi32 shell32 ole32)
# The webview shell's own page-bridge script.
file(GLOB PELLORA_PLATFORM_JS CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/platform/windows/*.js")
foreach(js ${PELLORA_PLATFORM_JS})
    get_filename_component(name "${js}" NAME_WE)
    pellora_embed(pellora_platform_windows ${name}_js "${js}")
endforeach()
add_library(pellora_platform_backend ALIAS pellora_platform_windows)
