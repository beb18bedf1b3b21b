#pragma once
// The shell side of the flea tooltip as one object. The assembly hands it what
// it works with (window operations, the page-event sink, the settings files, a
// way to start language-data runs); it keeps the settings and the helper slot.
#include <functional>
#include <memory>
#include <string>

#include "desktop/shell.hpp"
#include "flea_host/flea_state.hpp"
#include "flea_host/settings_store.hpp"

namespace pellora::flea {

class FleaHost;

struct FleaHostParts {
    desktop::Windows& windows;
    desktop::EventSink& events;
    SettingsFiles files;
    std::string overlay_origin;  // where the overlay page comes from
    // Starts one language-data run for `host` without waiting for it.
    std::function<void(std::shared_ptr<FleaHost> host)> start_language_data;
};

class FleaHost : public std::enable_shared_from_this<FleaHost> {
  public:
    FleaHost(FleaHostParts parts, FleaSettings settings, std::unique_ptr<HelperLink> helper)
        : parts_(std::move(parts)), state_(settings, std::move(helper)) {}

    desktop::Windows& windows() { return parts_.windows; }
    desktop::EventSink& events() { return parts_.events; }
    FleaState& state() { return state_; }
    const SettingsFiles& files() const { return parts_.files; }
    const std::string& overlay_origin() const { return parts_.overlay_origin; }
    // Needs the host to be owned by a shared_ptr.
    void start_language_data() {
        if (parts_.start_language_data) parts_.start_language_data(shared_from_this());
    }

  private:
    FleaHostParts parts_;
    FleaState state_;
};

}  // namespace pellora::flea
