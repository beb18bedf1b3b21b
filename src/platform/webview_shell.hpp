#pragma once
// The desktop webview shell: windows with the page bridge, run until the
// application exits. The backend is per platform; nothing here names a toolkit.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "desktop/shell.hpp"

namespace pellora::platform {

struct ShellConfig {
    // Created at start; the loop ends when the last of them is closed.
    std::vector<app::WindowOptions> windows;
    // Exact origins whose pages may use the bridge, e.g. "http://localhost:3000".
    std::vector<std::string> allowed_origins;
    // Windows whose pages may use the bridge.
    std::vector<std::string> allowed_windows = {"main", "flea-overlay"};
    std::string app_name;
    std::string app_version;
    std::span<const std::uint8_t> icon_rgba_32x32;  // 4096 bytes, or empty for none
};

// Runs the shell until Shell::exit() or until the configured windows are all
// closed. Returns a description when it cannot start (no display) or build.
std::optional<std::string> run_webview_shell(const ShellConfig& config,
                                             const app::ShellHooks& hooks);

}  // namespace pellora::platform
