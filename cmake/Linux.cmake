find_package(PkgConfig REQUIRED)
pkg_check_modules(GTK REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
pkg_check_modules(X11LIBS REQUIRED IMPORTED_TARGET x11 xext xtst xres)
pkg_check_modules(TESSERACT REQUIRED IMPORTED_TARGET tesseract lept)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
find_package(OpenMP REQUIRED)

target_link_libraries(pellora_ext PUBLIC PkgConfig::TESSERACT PkgConfig::SODIUM OpenMP::OpenMP_CXX)

# The Linux backend: the only code that names X11, GTK, WebKit or libcurl. Its
# own headers are its business (tests of its parts reach them through
# pellora_platform_linux_parts).
file(GLOB PELLORA_LINUX_SOURCES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/platform/linux/*.cpp")
add_library(pellora_platform_linux STATIC ${PELLORA_LINUX_SOURCES})
set(PELLORA_LINUX_VIEW "${PROJECT_BINARY_DIR}/rooms/platform_linux")
file(REMOVE_RECURSE "${PELLORA_LINUX_VIEW}")
file(MAKE_DIRECTORY "${PELLORA_LINUX_VIEW}/platform")
file(CREATE_LINK "${PROJECT_SOURCE_DIR}/src/platform/linux" "${PELLORA_LINUX_VIEW}/platform/linux"
     SYMBOLIC)
add_library(pellora_platform_linux_parts INTERFACE)
target_include_directories(pellora_platform_linux_parts INTERFACE "${PELLORA_LINUX_VIEW}")
target_link_libraries(pellora_platform_linux PUBLIC pellora_platform pellora_webview
                      PRIVATE pellora_platform_linux_parts)
target_link_libraries(pellora_platform_linux PUBLIC PkgConfig::GTK PkgConfig::WEBKIT
                      PkgConfig::X11LIBS PkgConfig::CURL)
# The webview shell's own page-bridge scripts.
file(GLOB PELLORA_PLATFORM_JS CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/platform/linux/*.js")
foreach(js ${PELLORA_PLATFORM_JS})
    get_filename_component(name "${js}" NAME_WE)
    pellora_embed(pellora_platform_linux ${name}_js "${js}")
endforeach()
add_library(pellora_platform_backend ALIAS pellora_platform_linux)
