find_package(PkgConfig REQUIRED)
pkg_check_modules(GTK REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
pkg_check_modules(X11LIBS REQUIRED IMPORTED_TARGET x11 xext xtst xres)
pkg_check_modules(TESSERACT REQUIRED IMPORTED_TARGET tesseract lept)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
find_package(OpenMP REQUIRED)

# Adapters over third-party engines (Tesseract, libcurl, libsodium).
file(GLOB PELLORA_EXT_SOURCES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/ext/*.cpp")
add_library(pellora_ext STATIC ${PELLORA_EXT_SOURCES})
target_link_libraries(pellora_ext PUBLIC pellora_core PkgConfig::TESSERACT PkgConfig::CURL
                      PkgConfig::SODIUM OpenMP::OpenMP_CXX)

# The only code that names X11, GTK or WebKit.
file(GLOB PELLORA_PLATFORM_SOURCES CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/src/platform/*.cpp"
    "${PROJECT_SOURCE_DIR}/src/platform/linux/*.cpp")
add_library(pellora_platform STATIC ${PELLORA_PLATFORM_SOURCES})
target_link_libraries(pellora_platform PUBLIC pellora_core pellora_ext PkgConfig::GTK
                      PkgConfig::WEBKIT PkgConfig::X11LIBS)
# The core's open_external calls the browser seam; the core archive comes after
# this one on link lines, so pull that object in by its anchor.
target_link_options(pellora_platform INTERFACE "LINKER:--undefined=pellora_link_open_url")
# The webview shell's own page-bridge scripts.
file(GLOB PELLORA_PLATFORM_JS CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/platform/linux/*.js")
foreach(js ${PELLORA_PLATFORM_JS})
    get_filename_component(name "${js}" NAME_WE)
    pellora_embed(pellora_platform ${name}_js "${js}")
endforeach()

add_executable(pellora src/main.cpp)
target_link_libraries(pellora PRIVATE pellora_platform)
set_target_properties(pellora PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}")
