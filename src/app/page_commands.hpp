#pragma once
// Every page command of the app, one row each.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/commands.hpp"
#include "app/updater/operation_guard.hpp"
#include "app/updater/page_operations.hpp"
#include "flea_host/flea_host.hpp"

namespace pellora::app {

// What the commands act on.
struct CommandTargets {
    // The flea host, or none before the start-up hook has made it. Loop thread.
    std::function<flea_host::FleaHost*()> flea;
    std::function<void(const std::string& url)> open_in_browser;
    // Runs an updater command's operation. They take long, so each runs off
    // the loop, one at a time (see updater::OperationGuard).
    std::function<desktop::CommandOutcome(desktop::Shell&, updater::PageOperation operation)>
        updater;
    // Shared with the update check at start-up; none: the commands' own.
    std::shared_ptr<updater::OperationGuard> updater_guard;
};

std::vector<PageCommand> page_commands(CommandTargets targets);

}  // namespace pellora::app
