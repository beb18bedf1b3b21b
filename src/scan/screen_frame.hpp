#pragma once
// A grabbed piece of the screen, as detection and reading take it.
#include <cstdint>
#include <vector>

namespace pellora::scan {

// One grabbed rectangle of the desktop: rows top to bottom, 4 bytes per pixel
// in the order B, G, R, X (the fourth byte is never read).
struct ScreenFrame {
    std::vector<std::uint8_t> pixels;
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

}  // namespace pellora::scan
