#pragma once
// Every page command of the app, one row each.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/commands.hpp"
#include "flea_host/flea_host.hpp"

namespace pellora::app {

// What the commands act on.
struct CommandTargets {
    // The flea host, or none before the start-up hook has made it. Loop thread.
    std::function<flea_host::FleaHost*()> flea;
    std::function<void(const std::string& url)> open_in_browser;
    // An updater command by its name without "updater:". They take long, so
    // each runs off the loop, one at a time (see UpdaterRuns).
    std::function<desktop::CommandOutcome(desktop::Shell&, std::string_view name,
                                          const nlohmann::json& args)>
        updater;
};

std::vector<PageCommand> page_commands(CommandTargets targets);

}  // namespace pellora::app
