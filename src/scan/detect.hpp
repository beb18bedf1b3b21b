#pragma once
// Finding the game's item tooltip near the cursor: a dark panel marked by a
// long, thin, bright horizontal line. Allocates nothing.
#include <cstdint>
#include <optional>

#include "base/geometry.hpp"
#include "scan/screen_frame.hpp"

namespace pellora::scan {

// The region OCR reads, in frame coordinates.
struct TooltipRegion {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 1;
    std::int32_t height = 1;
    bool found = false;  // false: the fixed strip beside the cursor
    bool operator==(const TooltipRegion&) const = default;
};

inline constexpr std::uint8_t bright_threshold = 49;

// A bright pixel with at least one dark and one bright neighbour among its
// four in-frame neighbours. Outside the frame: false.
bool is_edge_pixel(const ScreenFrame& frame, std::int32_t x, std::int32_t y);

// The panel whose bright line runs through the edge pixel (x0, y0), if it passes
// the size and darkness checks.
std::optional<Rect> find_tooltip_box(const ScreenFrame& frame, std::int32_t x0, std::int32_t y0);

// (px, py) is the cursor in frame coordinates. Never fails: without a panel the
// fallback strip beside the cursor is returned, narrowed to the small box of a name
// too short for a panel where there is one.
TooltipRegion detect_tooltip(const ScreenFrame& frame, std::int32_t px, std::int32_t py);

}  // namespace pellora::scan
