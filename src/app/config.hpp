#pragma once
// The shell's static configuration, built into the executable.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/updater/updater_settings.hpp"
#include "desktop/grants.hpp"
#include "desktop/window.hpp"

namespace pellora::app {

// The OCR language data that the service publishes.
struct LanguageDataSettings {
    std::string url;
    std::uint64_t size = 0;
    std::string sha256;  // 64 lowercase hex characters
};

struct AppConfig {
    std::string product_name;
    std::string version;
    std::string identifier;
    std::string page_origin;  // where this build's pages come from
    desktop::WindowOptions main_window;
    desktop::Grants grants;
    updater::UpdaterSettings updater;
    LanguageDataSettings language_data;
};

// The configuration of this build, from its deployment settings; the only
// reader of them. Built once at start and passed to whatever needs a part.
AppConfig build_app_config();

// The origins whose pages get the bridge: the service's, and in dev builds the dev service's.
std::vector<std::string> granted_origins(std::string_view service_origin,
                                         std::string_view dev_origin, bool release_build);

// `path` relative to the page origin, e.g. "overlay/flea".
std::string page_url(std::string_view origin, std::string_view path);

}  // namespace pellora::app
