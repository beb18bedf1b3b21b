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

bool Grants::core_allowed(std::string_view window, std::string_view origin) const {
    return window_allowed(window) && origin_allowed(origin);
}

bool Grants::updater_allowed(std::string_view window, std::string_view origin) const {
    return window == main_window_label && origin_allowed(origin);
}

}  // namespace pellora::desktop
