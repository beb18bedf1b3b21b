#pragma once
// The game fills its tooltips with one flat colour, while the screen around them (a
// stash of icons, grid lines and labels) seldom holds two pixels of one colour far
// apart. Telling a fill's pixels from the rest keeps a found box to the tooltip's
// own edges.
#include <cstdint>
#include <cstdlib>

#include "scan/screen_frame.hpp"

namespace pellora::scan {

// How far a channel may stray within one fill.
inline constexpr int fill_tolerance = 3;

// Whether (x1, y1) and (x2, y2) both lie in the frame and show one fill.
inline bool same_fill(const ScreenFrame& frame, std::int64_t x1, std::int64_t y1, std::int64_t x2,
                      std::int64_t y2) {
    const auto inside = [&](std::int64_t x, std::int64_t y) {
        return x >= 0 && y >= 0 && x < frame.width && y < frame.height;
    };
    if (!inside(x1, y1) || !inside(x2, y2)) return false;
    const auto at = [&](std::int64_t x, std::int64_t y) {
        return frame.pixels.data() +
               (static_cast<std::size_t>(y) * frame.width + static_cast<std::size_t>(x)) * 4;
    };
    const std::uint8_t* a = at(x1, y1);
    const std::uint8_t* b = at(x2, y2);
    for (int c = 0; c < 3; ++c) {
        if (std::abs(int{a[c]} - int{b[c]}) > fill_tolerance) return false;
    }
    return true;
}

}  // namespace pellora::scan
