#pragma once
// Puts the shell together: the page-load hook, the start-up hook and the
// command dispatcher, over the services each platform provides.
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "app/config.hpp"
#include "desktop/shell.hpp"
#include "flea_host/settings_commands.hpp"
#include "flea_host/supervisor.hpp"

namespace pellora::app {

struct AppServices {
    flea::SettingsFiles settings_files;
    flea::SupervisorDeps supervisor;
    std::function<void(Shell&)> start_update_task;
    std::function<CommandOutcome(Shell&, std::string_view name, const nlohmann::json& args)>
        updater_command;
};

ShellHooks make_shell_hooks(const AppConfig& config, std::vector<std::string> args,
                            AppServices services);

}  // namespace pellora::app
