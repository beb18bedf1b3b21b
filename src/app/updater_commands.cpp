#include "app/updater_commands.hpp"

#include <mutex>

namespace pellora::app {
namespace {

nlohmann::ordered_json describe(const AvailableUpdate& update) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["version"] = update.version;
    out["currentVersion"] = update.current_version;
    out["notes"] = update.notes;
    out["pubDate"] = update.pub_date;
    return out;
}

}  // namespace

desktop::CommandOutcome run_updater_command(desktop::Shell& shell, UpdaterPageState& page,
                                            std::string_view name, const nlohmann::json&,
                                            const UpdaterFactory& make) {
    auto made = make(shell);
    if (!made) return fail(made.error());
    ManifestUpdater& updater = **made;
    UpdaterPageState* const state = &page;
    std::lock_guard lock(state->mutex);

    const auto check = [&]() -> Result<> {
        auto checked = updater.check();
        if (!checked) return fail(checked.error());
        state->update = std::move(*checked);
        state->package.reset();
        return {};
    };
    const auto download = [&]() -> Result<> {
        // A fresh check each time, so a stale manifest is never acted on.
        if (auto checked = check(); !checked) return checked;
        if (!state->update) return fail("no update available");
        auto fetched = updater.download(*state->update);
        if (!fetched) return fail(fetched.error());
        state->package = std::move(*fetched);
        return {};
    };
    const auto install = [&]() -> Result<> {
        if (!state->package) return fail("no update downloaded");
        if (auto installed = updater.install(*state->package); !installed) return installed;
        state->package.reset();
        state->update.reset();
        return {};
    };

    Result<> done;
    if (name == "check") {
        done = check();
        if (done) return state->update ? describe(*state->update) : nlohmann::ordered_json(nullptr);
    } else if (name == "download") {
        done = download();
    } else if (name == "install") {
        done = install();
    } else if (name == "download_and_install") {
        done = download();
        if (done) done = install();
    } else {
        done = fail("unknown updater command " + std::string(name));
    }
    if (!done) return fail(done.error());
    return desktop::CommandOutcome();
}

}  // namespace pellora::app
