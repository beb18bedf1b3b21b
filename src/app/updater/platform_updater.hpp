#pragma once
// The updater over this platform's parts: its HTTP client, the minisign check
// against the configured key, its install and hand-over; the start-up check and
// the page commands run on it.
#include <functional>
#include <string>
#include <string_view>

#include "app/updater/manifest_updater.hpp"
#include "app/updater/page_operations.hpp"
#include "app/updater/updater_settings.hpp"
#include "desktop/shell.hpp"

namespace pellora::app::updater {

// What the updater's page commands answer in a build that does not update itself.
inline constexpr std::string_view package_managed_updates =
    "this installation is updated by its package manager";

// This platform's updater parts for `settings`, this build's `version`;
// `exit_shell` ends the shell when an installed update takes over. Callers may
// put other parts in (tests install into folders of their own).
Result<UpdaterParts> platform_updater_parts(const UpdaterSettings& settings,
                                            const std::string& version,
                                            std::function<void()> exit_shell);

// The start-up check: offers a newer version in a yes/no prompt and installs
// and restarts on yes. Blocks its (background) thread until done; does nothing
// in a build that does not update itself.
void run_startup_update(desktop::Shell& shell, const UpdaterSettings& settings,
                        const std::string& version);

// A page's updater command, run on this platform's updater.
desktop::CommandOutcome run_platform_page_operation(desktop::Shell& shell,
                                                    const UpdaterSettings& settings,
                                                    const std::string& version,
                                                    UpdaterPageState& page,
                                                    PageOperation operation);

}  // namespace pellora::app::updater
