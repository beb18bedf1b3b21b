#pragma once
// Where the overlay goes for a scan result. Physical pixels throughout.
#include "base/geometry.hpp"
#include "wire/settings.hpp"

namespace pellora::flea_host {

inline constexpr std::int32_t overlay_margin = 8;
inline constexpr std::int32_t overlay_cursor_gap = 18;

struct OverlaySize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// `monitor` is the whole monitor holding the cursor (else the primary, else
// all zeros). The overlay is kept inside the monitor's margins when it has one.
Point place_overlay(Point cursor, OverlaySize size, Rect monitor, wire::OverlayAnchor anchor,
                    std::int32_t offset_x, std::int32_t offset_y);

}  // namespace pellora::flea_host
