#pragma once
// A screen frame painted by hand for detection tests: grey levels (B = G = R, so
// luma equals the level) or colours, in filled rectangles.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "scan/screen_frame.hpp"

namespace pellora::test {

struct Canvas {
    scan::ScreenFrame frame;
    Canvas(std::uint32_t w, std::uint32_t h, std::uint8_t background) {
        frame.width = w;
        frame.height = h;
        frame.pixels.assign(std::size_t{w} * h * 4, background);
    }
    // Clipped to the frame.
    void fill(int x, int y, int w, int h, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
        const int right = std::min(x + w, static_cast<int>(frame.width));
        const int bottom = std::min(y + h, static_cast<int>(frame.height));
        for (int yy = std::max(y, 0); yy < bottom; ++yy) {
            for (int xx = std::max(x, 0); xx < right; ++xx) {
                std::uint8_t* p = frame.pixels.data() + (std::size_t(yy) * frame.width + xx) * 4;
                p[0] = b;
                p[1] = g;
                p[2] = r;
            }
        }
    }
    void fill(int x, int y, int w, int h, std::uint8_t v) { fill(x, y, w, h, v, v, v); }
    // The game's tooltip: a bright top line over a dark body, `rows` rows in all.
    void panel(int x, int y, int w, int rows, std::uint8_t body = 20) {
        fill(x, y, w, rows, body);
        fill(x, y, w, 1, 200);
    }
};

}  // namespace pellora::test
