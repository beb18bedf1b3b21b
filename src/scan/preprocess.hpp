#pragma once
// Turning the detected region into the black-on-white image that OCR reads.
#include <array>
#include <cstdint>
#include <vector>

#include "scan/detect.hpp"
#include "scan/screen_frame.hpp"

namespace pellora::scan {

// One byte per pixel, rows top to bottom and contiguous.
struct GrayImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;
};

struct OcrImages {
    GrayImage grey_crop;  // the region in grey at its own size (debug dump)
    GrayImage ocr;        // x3, binarised, 8-px white border: (3w + 16) x (3h + 16)
};

inline constexpr std::uint32_t ocr_scale = 3;
inline constexpr std::uint32_t ocr_border = 8;

// Otsu's threshold over a histogram; ties keep the smallest value, and 0 when
// no split separates anything.
std::uint8_t otsu_threshold(const std::array<std::uint32_t, 256>& histogram);

// The region is clamped into the frame first; detection's regions always fit.
OcrImages prepare_ocr_image(const ScreenFrame& frame, const TooltipRegion& region);

}  // namespace pellora::scan
