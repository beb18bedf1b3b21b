#pragma once
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/config.hpp"
#include "desktop/shell.hpp"

namespace pellora::app {

// Checks for a newer version in the background; offers it in a yes/no prompt
// and installs and restarts on yes. Returns at once.
void start_update_task(Shell& shell, const AppConfig& config);

// The updater's page commands over this platform's real updater.
CommandOutcome updater_command(Shell& shell, const AppConfig& config, std::string_view name,
                               const nlohmann::json& args);

}  // namespace pellora::app
