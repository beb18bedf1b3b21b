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
    if (auto* error = std::get_if<std::string>(&made)) return desktop::CommandOutcome::fail(*error);
    ManifestUpdater& updater = *std::get<std::unique_ptr<ManifestUpdater>>(made);
    UpdaterPageState* const state = &page;
    std::lock_guard lock(state->mutex);

    const auto check = [&]() -> std::optional<std::string> {
        auto checked = updater.check();
        if (checked.error) return checked.error;
        state->update = checked.update;
        state->package.reset();
        return std::nullopt;
    };
    const auto download = [&]() -> std::optional<std::string> {
        // A fresh check each time, so a stale manifest is never acted on.
        if (auto error = check()) return error;
        if (!state->update) return std::string("no update available");
        auto fetched = updater.download(*state->update);
        if (!fetched.bytes) return fetched.error;
        state->package = std::move(fetched.bytes);
        return std::nullopt;
    };
    const auto install = [&]() -> std::optional<std::string> {
        if (!state->package) return std::string("no update downloaded");
        if (auto error = updater.install(*state->package)) return error;
        state->package.reset();
        state->update.reset();
        return std::nullopt;
    };

    std::optional<std::string> error;
    if (name == "check") {
        error = check();
        if (!error) {
            return desktop::CommandOutcome::ok(state->update ? describe(*state->update)
                                                             : nlohmann::ordered_json(nullptr));
        }
    } else if (name == "download") {
        error = download();
    } else if (name == "install") {
        error = install();
    } else if (name == "download_and_install") {
        error = download();
        if (!error) error = install();
    } else {
        error = "unknown updater command " + std::string(name);
    }
    return error ? desktop::CommandOutcome::fail(*error) : desktop::CommandOutcome::ok();
}

}  // namespace pellora::app
