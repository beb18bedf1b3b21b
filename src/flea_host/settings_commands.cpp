#include "flea_host/settings_commands.hpp"

#include <cstdio>

#include "flea_host/flea_events.hpp"
#include "flea_host/flea_state.hpp"

namespace pellora::flea {
namespace {
const char* const no_state = "the flea tooltip is not running";
}

app::CommandOutcome flea_get_settings(app::Shell& shell) {
    const auto state = shell.state<FleaState>();
    if (!state) return app::CommandOutcome::fail(no_state);
    return app::CommandOutcome::ok(
        nlohmann::ordered_json::parse(settings_to_compact_json(state->settings())));
}

app::CommandOutcome flea_set_settings(app::Shell& shell, const FleaSettings& settings,
                                      const SettingsCommandDeps& deps) {
    const auto state = shell.state<FleaState>();
    if (!state) return app::CommandOutcome::fail(no_state);
    if (auto error = save_flea_settings(deps.files, settings)) {
        return app::CommandOutcome::fail(*error);
    }
    state->set_settings(settings);
    state->send_to_helper(protocol::HostConfig{settings});
    if (settings.enabled) {
        if (auto error = deps.ensure_overlay(shell)) {
            std::fprintf(stderr, "flea: cannot create overlay: %s\n", error->c_str());
        }
        deps.start_language_data(shell);
    } else {
        deps.destroy_overlay(shell);
    }
    (void)shell.emit_all(event_settings, settings_to_compact_json(settings));
    return app::CommandOutcome::ok();
}

}  // namespace pellora::flea
