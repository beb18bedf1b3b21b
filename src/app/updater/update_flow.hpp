#pragma once
// The update check at start-up: check, ask, install, restart. An update is
// offered only where it could be installed; each failure is one "updater: ..."
// line on standard error, and a failed install is told to the user as well.
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "app/updater/update_manifest.hpp"
#include "base/result.hpp"

namespace pellora::app::updater {

struct AvailableUpdate {
    std::string version;
    std::string current_version;
    std::string notes;
    std::string pub_date;
    UpdatePackage package;
};

// Success without an update: this version is the newest.
using CheckOutcome = Result<std::optional<AvailableUpdate>>;

class Updater {
  public:
    virtual ~Updater() = default;
    virtual CheckOutcome check() = 0;
    // Whether this installation could put an update in place, and why not.
    virtual Result<> installable() = 0;
    // Downloads, verifies and installs.
    virtual Result<> download_and_install(const AvailableUpdate& update) = 0;
    // Ends the application and starts the installed version.
    virtual void restart() = 0;
};

struct UpdateFlowDeps {
    // The updater, or why there is none.
    std::function<Result<std::unique_ptr<Updater>>()> obtain;
    // Blocks its thread until answered; true only for Yes.
    std::function<bool(const std::string& title, const std::string& text)> ask;
    // Shows a failure to the user; blocks until it is dismissed.
    std::function<void(const std::string& title, const std::string& text)> tell;
};

inline constexpr std::string_view update_prompt_title = "Pellora update";
std::string update_prompt_text(std::string_view version);
// Why a newer version is not offered: `why` this installation cannot take it.
std::string not_installable_text(std::string_view version, std::string_view why);
// What the user is told when an update they said Yes to could not be installed.
// The cause is cut short, so that no outside text makes the dialog unwieldy.
std::string update_failed_text(std::string_view version, std::string_view error);

// One run of the flow on the calling (background) thread. The prompt gets a
// thread of its own, so this one only waits.
void run_update_flow(const UpdateFlowDeps& deps, std::ostream& err);

}  // namespace pellora::app::updater
