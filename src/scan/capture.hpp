#pragma once
// Grabbing the desktop around the cursor, the one brightness measure of
// tooltip recognition, the black-frame test and the 8-bit grey BMP encoder.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/geometry.hpp"
#include "scan/screen.hpp"
#include "scan/screen_frame.hpp"

namespace pellora::scan {

// Half the grab size: the region spans the cursor +-520 horizontally, +-420 vertically.
inline constexpr std::int32_t capture_half_width = 520;
inline constexpr std::int32_t capture_half_height = 420;

// The rectangle around `cursor` clipped to `virtual_screen`; empty when nothing is left.
std::optional<Rect> capture_area(Point cursor, const Rect& virtual_screen);

// Grabs the region around `cursor`. An empty region fails without asking the screen for pixels.
std::optional<ScreenFrame> capture_region(scan::Screen& screen, Point cursor);

constexpr std::uint8_t luma(std::uint8_t b, std::uint8_t g, std::uint8_t r) {
    return static_cast<std::uint8_t>((29u * b + 150u * g + 77u * r) >> 8);
}

// Luma of the pixel at (x, y); nothing when the position lies outside the frame.
inline std::optional<std::uint8_t> luma_at(const ScreenFrame& frame, std::int64_t x,
                                           std::int64_t y) {
    if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) return std::nullopt;
    const std::uint8_t* p =
        frame.pixels.data() +
        (static_cast<std::size_t>(y) * frame.width + static_cast<std::size_t>(x)) * 4;
    return luma(p[0], p[1], p[2]);
}

// What an exclusive-fullscreen game yields: mean luma of every 16th pixel below 4.
bool is_black_frame(const ScreenFrame& frame);

// A complete BMP file of an 8-bit grey image (rows top to bottom, width * height bytes).
std::vector<std::uint8_t> encode_gray_bmp(std::span<const std::uint8_t> grey, std::uint32_t width,
                                          std::uint32_t height);

}  // namespace pellora::scan
