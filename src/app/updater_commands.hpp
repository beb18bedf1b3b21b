#pragma once
// The updater's page commands (main window only; the dispatcher checks that):
//   check                -> null when up to date, else
//                           {"version","currentVersion","notes","pubDate"}
//   download             -> null; checks again, then fetches and verifies the
//                           package; "no update available" when there is none
//   install              -> null; puts the downloaded package in place; it runs
//                           from the next start
//   download_and_install -> both
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/updater.hpp"
#include "desktop/shell.hpp"

namespace pellora::app {

// What the page's earlier calls found, kept between commands.
struct UpdaterPageState {
    std::mutex mutex;
    std::optional<AvailableUpdate> update;
    std::unique_ptr<platform::PackageFile> package;  // verified
};

using UpdaterFactory = std::function<Result<std::unique_ptr<ManifestUpdater>>(desktop::Shell&)>;

// The page commands over updaters made by `make`.
desktop::CommandOutcome run_updater_command(desktop::Shell& shell, UpdaterPageState& page,
                                            std::string_view name, const nlohmann::json& args,
                                            const UpdaterFactory& make);

}  // namespace pellora::app
