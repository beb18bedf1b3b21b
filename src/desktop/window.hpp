#pragma once
// Windows as the application describes them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/geometry.hpp"

namespace pellora::desktop {

inline constexpr std::string_view main_window_label = "main";
inline constexpr std::string_view overlay_window_label = "flea-overlay";

struct WindowOptions {
    std::string label;
    std::string url;  // absolute
    std::string title;
    int width = 800;  // inner size, logical pixels
    int height = 600;
    std::optional<Point> position;  // logical pixels; none: placed by the system
    bool visible = true;
    bool decorations = true;
    bool shadow = true;
    bool transparent = false;  // window and webview background
    bool always_on_top = false;
    bool skip_taskbar = false;
    bool resizable = true;
    bool minimizable = true;
    bool maximizable = true;
    bool closable = true;
    bool focused = true;       // focused when created
    bool focusable = true;     // can ever take keyboard focus
    bool context_menu = true;  // the engine's own menu on a right click (copy, paste, ...)
};

struct Size {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool operator==(const Size&) const = default;
};

}  // namespace pellora::desktop
