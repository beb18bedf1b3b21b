#pragma once
// Points and rectangles on the screen, in physical pixels.
#include <cstdint>

namespace pellora {

// Physical pixels of the virtual desktop, signed.
struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const Point&) const = default;
};

struct Rect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool operator==(const Rect&) const = default;
};

}  // namespace pellora
