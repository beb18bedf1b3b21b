#pragma once
// Puts the shell together: the page-load hook, the start-up hook and the page
// commands, over the services each platform provides.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/config.hpp"
#include "app/updater/page_operations.hpp"
#include "desktop/shell.hpp"
#include "flea_host/flea_host.hpp"
#include "flea_host/supervisor.hpp"

namespace pellora::app {

// What the platform provides, each made once.
struct AppServices {
    flea_host::SettingsFiles settings_files;
    flea_host::SupervisorDeps supervisor;
    std::shared_ptr<const flea_host::LanguageData> language_data;
    std::function<void(const std::string& url)> open_in_browser;
    // The update check at start-up; blocks. It runs off the loop, under the
    // one-operation guard of the updater's page commands.
    std::function<void(desktop::Shell&)> startup_update;
    std::function<desktop::CommandOutcome(desktop::Shell&, updater::PageOperation operation)>
        updater_command;
};

desktop::ShellHooks make_shell_hooks(const AppConfig& config, std::vector<std::string> args,
                                     AppServices services);

}  // namespace pellora::app
