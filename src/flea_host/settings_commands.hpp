#pragma once
// flea_get_settings and flea_set_settings.
#include <functional>

#include "desktop/shell.hpp"
#include "flea_host/settings_store.hpp"

namespace pellora::flea {

struct SettingsCommandDeps {
    SettingsFiles files;
    std::function<app::Status(app::Shell&)> ensure_overlay;
    std::function<void(app::Shell&)> destroy_overlay;
    std::function<void(app::Shell&)> start_language_data;
};

app::CommandOutcome flea_get_settings(app::Shell& shell);

// File first, then memory, helper, overlay, language data and the pages; a failed
// save changes nothing.
app::CommandOutcome flea_set_settings(app::Shell& shell, const FleaSettings& settings,
                                      const SettingsCommandDeps& deps);

}  // namespace pellora::flea
