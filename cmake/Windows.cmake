# Cross build with mingw-w64: the pure core, the Win32 platform code and the entry.
file(GLOB PELLORA_WIN_SOURCES CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/src/platform/*.cpp"
    "${PROJECT_SOURCE_DIR}/src/platform/windows/*.cpp")
add_library(pellora_platform STATIC ${PELLORA_WIN_SOURCES})
target_link_libraries(pellora_platform PUBLIC pellora_core)
target_compile_definitions(pellora_platform PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN)

add_executable(pellora WIN32 src/main.cpp)
target_link_libraries(pellora PRIVATE pellora_platform -static)
target_link_libraries(pellora_platform PUBLIC psapi user32 gdi32 shell32 ole32)
set_target_properties(pellora PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}")
