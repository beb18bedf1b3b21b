#pragma once
// Puts the shell together: the page-load hook, the start-up hook and the
// command dispatcher, over the services each platform provides.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/config.hpp"
#include "desktop/shell.hpp"
#include "flea_host/flea_host.hpp"
#include "flea_host/supervisor.hpp"

namespace pellora::app {

struct AppServices {
    flea::SettingsFiles settings_files;
    flea::SupervisorDeps supervisor;
    std::function<void(std::shared_ptr<flea::FleaHost>)> start_language_data;
    std::function<void(desktop::Shell&)> start_update_task;
    std::function<desktop::CommandOutcome(desktop::Shell&, std::string_view name,
                                          const nlohmann::json& args)>
        updater_command;
};

desktop::ShellHooks make_shell_hooks(const AppConfig& config, std::vector<std::string> args,
                                     AppServices services);

}  // namespace pellora::app
