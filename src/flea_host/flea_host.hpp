#pragma once
// The shell side of the flea tooltip as one object. The assembly hands it what
// it works with (window operations, the page-event sink, the settings files,
// the language data); it owns the settings, the helper slot and the overlay,
// and carries out the pages' flea commands.
#include <memory>
#include <string>

#include "desktop/shell.hpp"
#include "flea_host/flea_state.hpp"
#include "flea_host/language_data.hpp"
#include "flea_host/overlay.hpp"
#include "flea_host/settings_store.hpp"

namespace pellora::flea_host {

struct FleaHostParts {
    desktop::Windows& windows;
    desktop::EventSink& events;
    SettingsFiles files;
    std::string overlay_origin;  // where the overlay page comes from
    // Where language-data runs come from; none: no runs.
    std::shared_ptr<const LanguageData> language_data;
};

class FleaHost : public std::enable_shared_from_this<FleaHost> {
  public:
    FleaHost(FleaHostParts parts, wire::FleaSettings settings, std::unique_ptr<HelperLink> helper);
    FleaHost(const FleaHost&) = delete;
    FleaHost& operator=(const FleaHost&) = delete;

    desktop::Windows& windows() { return windows_; }
    desktop::EventSink& events() { return events_; }
    FleaState& state() { return state_; }
    Overlay& overlay() { return overlay_; }

    wire::FleaSettings settings() const { return state_.settings(); }
    // File first, then memory, helper, overlay, language data and the pages; a
    // failed save changes nothing.
    Result<> set_settings(const wire::FleaSettings& settings);
    // Asks the helper for a scan; the outcome comes as page events.
    void scan_now();
    // One language-data run in the background. Needs the host to be owned by a
    // shared_ptr.
    void start_language_data();

  private:
    desktop::Windows& windows_;
    desktop::EventSink& events_;
    const SettingsFiles files_;
    const std::shared_ptr<const LanguageData> language_data_;
    FleaState state_;
    Overlay overlay_;
};

}  // namespace pellora::flea_host
