#include "flea_host/flea_host.hpp"

#include <cstdio>

#include "flea_host/flea_events.hpp"

namespace pellora::flea_host {

FleaHost::FleaHost(FleaHostParts parts, wire::FleaSettings settings,
                   std::unique_ptr<HelperLink> helper)
    : windows_(parts.windows),
      events_(parts.events),
      files_(std::move(parts.files)),
      language_data_(std::move(parts.language_data)),
      state_(settings, std::move(helper)),
      overlay_(parts.windows, parts.events, std::move(parts.overlay_origin)) {}

Result<> FleaHost::set_settings(const wire::FleaSettings& settings) {
    if (auto saved = save_flea_settings(files_, settings); !saved) return saved;
    state_.set_settings(settings);
    state_.send_to_helper(wire::HostConfig{settings});
    if (settings.enabled) {
        if (const auto created = overlay_.ensure(); !created)
            std::fprintf(stderr, "flea: cannot create overlay: %s\n", created.error().c_str());
        start_language_data();
    } else {
        overlay_.destroy();
    }
    (void)events_.emit_all(event_settings, wire::settings_to_compact_json(settings));
    return {};
}

void FleaHost::scan_now() {
    state_.send_to_helper(wire::HostScan{});
}

void FleaHost::start_language_data() {
    if (language_data_) language_data_->start(shared_from_this());
}

}  // namespace pellora::flea_host
