#include "flea_host/settings_commands.hpp"

#include <cstdio>

#include "flea_host/flea_events.hpp"
#include "flea_host/overlay.hpp"

namespace pellora::flea {

desktop::CommandOutcome flea_get_settings(FleaHost& host) {
    return desktop::CommandOutcome(
        nlohmann::ordered_json::parse(settings_to_compact_json(host.state().settings())));
}

desktop::CommandOutcome flea_set_settings(FleaHost& host, const FleaSettings& settings) {
    if (const auto saved = save_flea_settings(host.files(), settings); !saved) {
        return fail(saved.error());
    }
    host.state().set_settings(settings);
    host.state().send_to_helper(protocol::HostConfig{settings});
    if (settings.enabled) {
        if (const auto created = ensure_overlay(host); !created) {
            std::fprintf(stderr, "flea: cannot create overlay: %s\n", created.error().c_str());
        }
        host.start_language_data();
    } else {
        destroy_overlay(host);
    }
    (void)host.events().emit_all(event_settings, settings_to_compact_json(settings));
    return desktop::CommandOutcome();
}

}  // namespace pellora::flea
