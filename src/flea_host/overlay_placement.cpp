#include "flea_host/overlay_placement.hpp"

#include <algorithm>

namespace pellora::flea_host {
namespace {

// Sums in 64 bits, so extreme offsets or sizes cannot overflow on the way.
std::int32_t to_i32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

Point place_overlay(Point cursor, OverlaySize size, Rect monitor, wire::OverlayAnchor anchor,
                    std::int32_t offset_x, std::int32_t offset_y) {
    const std::int64_t cx = cursor.x, cy = cursor.y;
    const std::int64_t w = size.width, h = size.height;
    const std::int64_t mx = monitor.x, my = monitor.y, mw = monitor.width, mh = monitor.height;
    const std::int64_t gap = overlay_cursor_gap, margin = overlay_margin;
    const bool has_monitor = mw > 0 && mh > 0;

    std::int64_t x = 0, y = 0;
    switch (anchor) {
        case wire::OverlayAnchor::cursor:
            x = cx + offset_x + gap;
            y = cy + offset_y + gap;
            if (has_monitor) {
                if (x + w > mx + mw - margin) x = cx - w - gap;
                if (y + h > my + mh - margin) y = cy - h - gap;
            }
            break;
        case wire::OverlayAnchor::top_right:
            x = mx + mw - w - margin;
            y = my + margin;
            break;
        case wire::OverlayAnchor::bottom_right:
            x = mx + mw - w - margin;
            y = my + mh - h - margin;
            break;
    }
    if (has_monitor) {
        x = std::clamp(x, mx + margin, std::max(mx + mw - w - margin, mx + margin));
        y = std::clamp(y, my + margin, std::max(my + mh - h - margin, my + margin));
    }
    return Point{to_i32(x), to_i32(y)};
}

}  // namespace pellora::flea_host
