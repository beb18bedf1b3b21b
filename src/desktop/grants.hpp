#pragma once
// Which windows may use what, from which page origins: one set of rules for the
// page bridge of every engine and for the command dispatcher.
#include <string>
#include <string_view>
#include <vector>

namespace pellora::desktop {

struct Grants {
    // Exact origins ("scheme://host[:port]") whose pages may call anything at all.
    std::vector<std::string> origins;

    bool origin_allowed(std::string_view origin) const;
    // Windows whose pages may use the bridge at all: main and the overlay.
    static bool window_allowed(std::string_view window);
    // The core set (the app's page commands, events, app info): main and the overlay.
    bool core_allowed(std::string_view window, std::string_view origin) const;
    // The updater's page commands: main only.
    bool updater_allowed(std::string_view window, std::string_view origin) const;
};

}  // namespace pellora::desktop
