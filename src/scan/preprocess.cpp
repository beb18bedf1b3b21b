#include "scan/preprocess.hpp"

#include <algorithm>
#include <cstring>

#include "scan/capture.hpp"

namespace pellora::scan {
namespace {

std::uint32_t clamp_to(std::int64_t v, std::uint32_t limit) {
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(v, 0, limit));
}

GrayImage grey_crop(const ScreenFrame& frame, const TooltipRegion& region) {
    const std::uint32_t x0 = clamp_to(region.x, frame.width);
    const std::uint32_t y0 = clamp_to(region.y, frame.height);
    const std::uint32_t x1 = clamp_to(std::int64_t{region.x} + region.width, frame.width);
    const std::uint32_t y1 = clamp_to(std::int64_t{region.y} + region.height, frame.height);
    GrayImage out{x1 - x0, y1 - y0, {}};
    out.pixels.resize(std::size_t{out.width} * out.height);
    std::uint8_t* dst = out.pixels.data();
    for (std::uint32_t y = y0; y < y1; ++y) {
        const std::uint8_t* src = frame.pixels.data() + (std::size_t{y} * frame.width + x0) * 4;
        for (std::uint32_t x = x0; x < x1; ++x, src += 4) *dst++ = luma(src[0], src[1], src[2]);
    }
    return out;
}

}  // namespace

std::uint8_t otsu_threshold(const std::array<std::uint32_t, 256>& histogram) {
    std::uint64_t total = 0;
    std::uint64_t total_sum = 0;
    for (std::uint32_t v = 0; v < 256; ++v) {
        total += histogram[v];
        total_sum += std::uint64_t{v} * histogram[v];
    }
    std::uint8_t threshold = 0;
    double best = 0.0;
    std::uint64_t w_b = 0;
    std::uint64_t s_b = 0;
    for (std::uint32_t t = 0; t < 256; ++t) {
        w_b += histogram[t];
        if (w_b == 0) continue;
        const std::uint64_t w_f = total - w_b;
        if (w_f == 0) break;
        s_b += std::uint64_t{t} * histogram[t];
        const double m_b = static_cast<double>(s_b) / static_cast<double>(w_b);
        const double m_f = static_cast<double>(total_sum - s_b) / static_cast<double>(w_f);
        const double v =
            static_cast<double>(w_b) * static_cast<double>(w_f) * (m_b - m_f) * (m_b - m_f);
        if (v > best) {
            best = v;
            threshold = static_cast<std::uint8_t>(t);
        }
    }
    return threshold;
}

OcrImages prepare_ocr_image(const ScreenFrame& frame, const TooltipRegion& region) {
    OcrImages out;
    out.grey_crop = grey_crop(frame, region);
    const GrayImage& grey = out.grey_crop;

    // Every grey pixel becomes a 3x3 block, so the enlarged image's histogram
    // is the crop's with each count times nine.
    std::array<std::uint32_t, 256> histogram{};
    for (const std::uint8_t v : grey.pixels) ++histogram[v];
    for (auto& count : histogram) count *= ocr_scale * ocr_scale;
    const std::uint8_t threshold = otsu_threshold(histogram);

    // Light text on the dark panel comes out black on white.
    std::array<std::uint8_t, 256> binary{};
    for (std::uint32_t v = 0; v < 256; ++v) binary[v] = v > threshold ? 0 : 255;

    GrayImage& ocr = out.ocr;
    ocr.width = grey.width * ocr_scale + 2 * ocr_border;
    ocr.height = grey.height * ocr_scale + 2 * ocr_border;
    ocr.pixels.assign(std::size_t{ocr.width} * ocr.height, 255);
    for (std::uint32_t y = 0; y < grey.height; ++y) {
        const std::uint8_t* src = grey.pixels.data() + std::size_t{y} * grey.width;
        std::uint8_t* row =
            ocr.pixels.data() + (std::size_t{ocr_border + y * ocr_scale}) * ocr.width + ocr_border;
        for (std::uint32_t x = 0; x < grey.width; ++x) {
            const std::uint8_t b = binary[src[x]];
            row[x * 3] = b;
            row[x * 3 + 1] = b;
            row[x * 3 + 2] = b;
        }
        // The other two rows of each block repeat the first.
        std::memcpy(row + ocr.width, row, std::size_t{grey.width} * ocr_scale);
        std::memcpy(row + 2 * std::size_t{ocr.width}, row, std::size_t{grey.width} * ocr_scale);
    }
    return out;
}

}  // namespace pellora::scan
