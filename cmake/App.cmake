# The updater, a feature of the app in a room of its own: manifest, check,
# download, signature and install, the start-up flow and the page's operations.
pellora_room(app_updater DIR app/updater DEPS pellora_desktop pellora_ext pellora_platform
             PRIVATE_DEPS pellora_platform_backend)
# The top room: both roles put together from the rooms below and this
# platform's backend, with the one configuration of this build.
pellora_room(app DIR app DEPS pellora_flea_host pellora_ext pellora_platform pellora_webview
             pellora_app_updater
             PRIVATE_DEPS pellora_platform_backend)
target_include_directories(pellora_app PRIVATE "${PELLORA_GENERATED}")
# Page scripts and the window icon are data of the app, built into the executable.
file(GLOB PELLORA_APP_JS CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/app/*.js")
foreach(js ${PELLORA_APP_JS})
    get_filename_component(name "${js}" NAME_WE)
    pellora_embed(pellora_app ${name}_js "${js}")
endforeach()
pellora_embed(pellora_app icon_rgba "${PROJECT_SOURCE_DIR}/src/app/icon.rgba")

if(WIN32)
    add_executable(pellora WIN32 src/main.cpp)
    target_link_libraries(pellora PRIVATE pellora_app pellora_platform_backend -static)
else()
    add_executable(pellora src/main.cpp)
    target_link_libraries(pellora PRIVATE pellora_app pellora_platform_backend)
    # The Debian package's copy (cmake/Package.cmake installs it): its package
    # manager updates it, so it never updates itself, whatever PELLORA_SELF_UPDATE says.
    add_executable(pellora_packaged src/main.cpp)
    target_compile_definitions(pellora_packaged PRIVATE PELLORA_PACKAGE_MANAGED)
    target_link_libraries(pellora_packaged PRIVATE pellora_app pellora_platform_backend)
    set_target_properties(pellora_packaged PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/packaged" OUTPUT_NAME pellora)
endif()
set_target_properties(pellora PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}")
