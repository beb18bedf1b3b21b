#pragma once
// The desktop webview shell: windows with the page bridge, run until the
// application exits. The backend is per platform; nothing here names a toolkit.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "desktop/grants.hpp"
#include "desktop/shell.hpp"

namespace pellora::webview {

struct ShellConfig {
    // Created at start; the loop ends when the last of them is closed.
    std::vector<desktop::WindowOptions> windows;
    // Which windows and page origins may use the bridge.
    desktop::Grants grants;
    std::string app_name;
    // Names the per-user folder of the engine's own data where the engine needs one.
    std::string identifier;
    std::string app_version;
    std::span<const std::uint8_t> icon_rgba_32x32;  // 4096 bytes, or empty for none
    // Where a link to another site that the user opens in a new window goes.
    std::function<void(const std::string& url)> open_in_browser;
};

// Runs the shell until Shell::exit() or until the configured windows are all
// closed. Fails when it cannot start (no display) or build.
Result<> run_webview_shell(const ShellConfig& config, const desktop::ShellHooks& hooks);

}  // namespace pellora::webview
