#pragma once
// The updater's page commands, each an operation on a fresh updater and on what
// the page's earlier calls found (main window only; the dispatcher checks that):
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

#include "app/updater/manifest_updater.hpp"
#include "desktop/command.hpp"

namespace pellora::app::updater {

// What the page's earlier calls found, kept between commands.
struct UpdaterPageState {
    std::mutex mutex;
    std::optional<AvailableUpdate> update;
    std::unique_ptr<platform::PackageFile> package;  // verified
};

using PageOperation = desktop::CommandOutcome (*)(ManifestUpdater&, UpdaterPageState&);

desktop::CommandOutcome page_check(ManifestUpdater& updater, UpdaterPageState& page);
desktop::CommandOutcome page_download(ManifestUpdater& updater, UpdaterPageState& page);
desktop::CommandOutcome page_install(ManifestUpdater& updater, UpdaterPageState& page);
desktop::CommandOutcome page_download_and_install(ManifestUpdater& updater, UpdaterPageState& page);

using UpdaterFactory = std::function<Result<std::unique_ptr<ManifestUpdater>>()>;

// Runs `operation` on an updater made by `make`, one call of the page's at a time.
desktop::CommandOutcome run_page_operation(PageOperation operation, UpdaterPageState& page,
                                           const UpdaterFactory& make);

}  // namespace pellora::app::updater
