# The pure core: no OS, toolkit or third-party engine headers, only std and nlohmann/json.
file(GLOB PELLORA_CORE_SOURCES CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/src/common/*.cpp"
    "${PROJECT_SOURCE_DIR}/src/helper/*.cpp"
    "${PROJECT_SOURCE_DIR}/src/flea/*.cpp"
    "${PROJECT_SOURCE_DIR}/src/app/*.cpp")

configure_file("${PROJECT_SOURCE_DIR}/src/app/build_config.hpp.in"
               "${PROJECT_BINARY_DIR}/generated/app/build_config.hpp" @ONLY)

# nlohmann/json is header-only; expose just its folder so a cross compiler never
# sees the host's other headers.
find_path(PELLORA_NLOHMANN_PARENT nlohmann/json.hpp PATHS /usr/include REQUIRED NO_CMAKE_FIND_ROOT_PATH)
set(PELLORA_JSON_INCLUDE "${PROJECT_BINARY_DIR}/json-include")
file(MAKE_DIRECTORY "${PELLORA_JSON_INCLUDE}")
file(CREATE_LINK "${PELLORA_NLOHMANN_PARENT}/nlohmann" "${PELLORA_JSON_INCLUDE}/nlohmann" SYMBOLIC)

add_library(pellora_core STATIC ${PELLORA_CORE_SOURCES})
target_include_directories(pellora_core PUBLIC
    "${PROJECT_SOURCE_DIR}/src" "${PROJECT_BINARY_DIR}/generated")
target_include_directories(pellora_core SYSTEM PUBLIC "${PELLORA_JSON_INCLUDE}")
find_package(Threads REQUIRED)
target_link_libraries(pellora_core PUBLIC Threads::Threads)

# Page scripts and the window icon are data of the core, built into the executable.
file(GLOB PELLORA_EMBEDDED CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/app/*.js")
foreach(js ${PELLORA_EMBEDDED})
    get_filename_component(name "${js}" NAME_WE)
    pellora_embed(pellora_core ${name}_js "${js}")
endforeach()
if(EXISTS "${PROJECT_SOURCE_DIR}/src/app/icon.rgba")
    pellora_embed(pellora_core icon_rgba "${PROJECT_SOURCE_DIR}/src/app/icon.rgba")
endif()
