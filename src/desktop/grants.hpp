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
    // Windows whose pages may use the bridge at all: main and the overlay. A page
    // of such a window from one of the origins may call the app's page commands,
    // listen to events and ask for the app's name.
    static bool window_allowed(std::string_view window);
    // Of those, the windows whose pages may also use the updater's commands: main only.
    static bool updater_window(std::string_view window);
};

}  // namespace pellora::desktop
