# The platform-neutral rooms, bottom to top. Nothing here names an OS, a toolkit
# or a third-party engine; every room links only the rooms below it.
include(cmake/Rooms.cmake)

# nlohmann/json is header-only; expose just its folder so a cross compiler never
# sees the host's other headers.
find_path(PELLORA_NLOHMANN_PARENT nlohmann/json.hpp PATHS /usr/include REQUIRED NO_CMAKE_FIND_ROOT_PATH)
set(PELLORA_JSON_INCLUDE "${PROJECT_BINARY_DIR}/json-include")
file(MAKE_DIRECTORY "${PELLORA_JSON_INCLUDE}")
file(CREATE_LINK "${PELLORA_NLOHMANN_PARENT}/nlohmann" "${PELLORA_JSON_INCLUDE}/nlohmann" SYMBOLIC)
add_library(pellora_json INTERFACE)
target_include_directories(pellora_json SYSTEM INTERFACE "${PELLORA_JSON_INCLUDE}")
find_package(Threads REQUIRED)

# Shared types and small interfaces: geometry, strict JSON, UTF-8, results, HTTP.
pellora_room(base DIR base DEPS pellora_json Threads::Threads)
# The wire format between shell and helper: messages, the settings record, chord
# lines, virtual-key codes and the command-line switches.
pellora_room(wire DIR wire DEPS pellora_base)
# The window system as the application sees it: window operations, the event
# sink and loop, page commands and their replies, the grants.
pellora_room(desktop DIR desktop DEPS pellora_base)
# The web view shell apart from any engine: windows by label, the page bridge
# (its checks, replies and events, and the bridge page script), the page outbox,
# the loop hand-over and the origin parser. The engines' backends build on it.
pellora_room(webview DIR webview DEPS pellora_desktop)
pellora_embed(pellora_webview webview_bridge_page_js "${PROJECT_SOURCE_DIR}/src/webview/webview_bridge_page.js")
# One scan, pure: frame, capture geometry, detection, preprocessing, OCR engine interface.
pellora_room(scan DIR scan DEPS pellora_base)
# The helper role: threads and queues, chord machine, hover, scan worker.
pellora_room(helper DIR helper DEPS pellora_wire pellora_scan)
# The shell side of the flea tooltip: settings file, supervision, routing,
# overlay, language data.
pellora_room(flea_host DIR flea_host DEPS pellora_wire pellora_desktop)
# Adapters over third-party engines (Tesseract, libsodium); their libraries are
# linked per platform.
pellora_room(ext DIR ext DEPS pellora_scan)
# What each platform provides, declared below everything that uses it; the
# backends (platform/linux, platform/windows) carry it out.
pellora_room(platform DIR platform DEPS pellora_helper pellora_flea_host pellora_desktop)

# The deployment settings of this build, read only by the configuration.
set(PELLORA_GENERATED "${PROJECT_BINARY_DIR}/generated")
configure_file("${PROJECT_SOURCE_DIR}/src/app/build_config.hpp.in"
               "${PELLORA_GENERATED}/app/build_config.hpp" @ONLY)
