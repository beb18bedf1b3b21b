#include "desktop/grants.hpp"

#include <algorithm>

#include "desktop/window.hpp"

namespace pellora::desktop {

bool Grants::origin_allowed(std::string_view origin) const {
    return std::ranges::find(origins, origin) != origins.end();
}

bool Grants::window_allowed(std::string_view window) {
    return window == main_window_label || window == overlay_window_label;
}

bool Grants::updater_window(std::string_view window) {
    return window == main_window_label;
}

}  // namespace pellora::desktop
