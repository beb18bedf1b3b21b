#include "flea_host/settings_commands.hpp"

#include <cstdio>

#include "flea_host/flea_events.hpp"
#include "flea_host/overlay.hpp"

namespace pellora::flea {

desktop::CommandOutcome flea_get_settings(FleaHost& host) {
    return desktop::CommandOutcome::ok(
        nlohmann::ordered_json::parse(settings_to_compact_json(host.state().settings())));
}

desktop::CommandOutcome flea_set_settings(FleaHost& host, const FleaSettings& settings) {
    if (auto error = save_flea_settings(host.files(), settings)) {
        return desktop::CommandOutcome::fail(*error);
    }
    host.state().set_settings(settings);
    host.state().send_to_helper(protocol::HostConfig{settings});
    if (settings.enabled) {
        if (auto error = ensure_overlay(host)) {
            std::fprintf(stderr, "flea: cannot create overlay: %s\n", error->c_str());
        }
        host.start_language_data();
    } else {
        destroy_overlay(host);
    }
    (void)host.events().emit_all(event_settings, settings_to_compact_json(settings));
    return desktop::CommandOutcome::ok();
}

}  // namespace pellora::flea
