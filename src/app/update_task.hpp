#pragma once
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/config.hpp"
#include "app/updater_commands.hpp"
#include "desktop/shell.hpp"

namespace pellora::app {

// What the updater's page commands answer in a build that does not update itself.
inline constexpr std::string_view package_managed_updates =
    "this installation is updated by its package manager";

// Checks for a newer version in the background; offers it in a yes/no prompt
// and installs and restarts on yes. Returns at once. Does nothing in a build
// that does not update itself.
void start_update_task(desktop::Shell& shell, const AppConfig& config);

// The updater's page commands over this platform's real updater.
desktop::CommandOutcome updater_command(desktop::Shell& shell, const AppConfig& config,
                                        UpdaterPageState& page, std::string_view name,
                                        const nlohmann::json& args);

}  // namespace pellora::app
