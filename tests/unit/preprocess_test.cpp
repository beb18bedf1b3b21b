#include "scan/preprocess.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace pellora::scan {
namespace {

ScreenFrame frame_of(std::uint32_t w, std::uint32_t h, const std::vector<std::uint8_t>& levels) {
    ScreenFrame f;
    f.width = w;
    f.height = h;
    f.pixels.resize(std::size_t{w} * h * 4, 0);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        f.pixels[i * 4] = f.pixels[i * 4 + 1] = f.pixels[i * 4 + 2] = levels[i];
        f.pixels[i * 4 + 3] = 0x5A;  // never read
    }
    return f;
}

ScreenFrame uniform(std::uint32_t w, std::uint32_t h, std::uint8_t v) {
    return frame_of(w, h, std::vector<std::uint8_t>(std::size_t{w} * h, v));
}

// Checks the OCR image against the rule: inner pixel (X, Y) comes from grey
// (X / 3, Y / 3), black above the threshold; the 8-px border is white.
void expect_ocr_image(const OcrImages& out, std::uint8_t threshold) {
    const auto& g = out.grey_crop;
    const auto& o = out.ocr;
    ASSERT_EQ(o.width, g.width * 3 + 16);
    ASSERT_EQ(o.height, g.height * 3 + 16);
    ASSERT_EQ(o.pixels.size(), std::size_t{o.width} * o.height);
    for (std::uint32_t y = 0; y < o.height; ++y) {
        for (std::uint32_t x = 0; x < o.width; ++x) {
            const bool inner = x >= 8 && y >= 8 && x < o.width - 8 && y < o.height - 8;
            std::uint8_t want = 255;
            if (inner) {
                const std::uint8_t v = g.pixels[((y - 8) / 3) * g.width + (x - 8) / 3];
                want = v > threshold ? 0 : 255;
            }
            ASSERT_EQ(o.pixels[y * o.width + x], want) << "at " << x << "," << y;
        }
    }
}

TEST(Otsu, UniformAndTwoToneRegions) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> levels;  // a 4x3 region
        std::uint8_t threshold;
    };
    const std::vector<Case> cases = {
        {"uniform 100", std::vector<std::uint8_t>(12, 100), 0},
        {"uniform 0", std::vector<std::uint8_t>(12, 0), 0},
        {"uniform 255", std::vector<std::uint8_t>(12, 255), 0},
        {"two-tone 30/200", {30, 200, 200, 30, 30, 30, 200, 30, 200, 200, 30, 30}, 30},
        {"text-like", {20, 20, 20, 20, 20, 230, 20, 20, 20, 20, 20, 180}, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = prepare_ocr_image(frame_of(4, 3, c.levels), {0, 0, 4, 3, true});
        EXPECT_EQ(out.grey_crop.pixels, c.levels);
        expect_ocr_image(out, c.threshold);
    }
    // Uniform v > 0: all black inside; v = 0: all white.
    const auto grey = prepare_ocr_image(uniform(4, 3, 100), {0, 0, 4, 3, true});
    EXPECT_EQ(grey.ocr.pixels[8 * grey.ocr.width + 8], 0);
    const auto zero = prepare_ocr_image(uniform(4, 3, 0), {0, 0, 4, 3, true});
    EXPECT_EQ(std::count(zero.ocr.pixels.begin(), zero.ocr.pixels.end(), 255),
              static_cast<long>(zero.ocr.pixels.size()));
}

TEST(Otsu, WalkStopsAndTiesKeepTheSmallestValue) {
    std::array<std::uint32_t, 256> h{};
    EXPECT_EQ(otsu_threshold(h), 0) << "empty histogram";
    h[10] = 5;
    h[20] = 5;
    EXPECT_EQ(otsu_threshold(h), 10) << "t = 10..19 tie; the first keeps it";
    h = {};
    h[0] = 1;
    h[255] = 3;
    EXPECT_EQ(otsu_threshold(h), 0);
    h = {};
    h[50] = 9;
    EXPECT_EQ(otsu_threshold(h), 0) << "a single value never splits";
    h = {};
    h[10] = 100;
    h[100] = 10;
    h[200] = 100;
    // t = 10: wB 100, mB 10, wF 110, mF 190.9; t = 100: wB 110, mB 18.2, wF 100, mF 200.
    // 100 * 110 * 180.9^2 = 3.600e8 against 110 * 100 * 181.8^2 = 3.636e8.
    EXPECT_EQ(otsu_threshold(h), 100);
}

TEST(PrepareOcrImage, SizesAndBorder) {
    struct Case {
        const char* name;
        std::uint32_t fw, fh;
        TooltipRegion region;
        std::uint32_t gw, gh;
    };
    const std::vector<Case> cases = {
        {"1x1", 5, 5, {2, 2, 1, 1, true}, 1, 1},
        {"fallback strip", 1040, 840, {18, 0, 420, 28, false}, 420, 28},
        {"largest box", 1040, 840, {70, 70, 900, 700, true}, 900, 700},
        {"clamped into the frame", 50, 40, {-10, 30, 30, 20, true}, 20, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = prepare_ocr_image(uniform(c.fw, c.fh, 200), c.region);
        EXPECT_EQ(out.grey_crop.width, c.gw);
        EXPECT_EQ(out.grey_crop.height, c.gh);
        EXPECT_EQ(out.grey_crop.pixels.size(), std::size_t{c.gw} * c.gh);
        EXPECT_EQ(out.ocr.width, 3 * c.gw + 16);
        EXPECT_EQ(out.ocr.height, 3 * c.gh + 16);
    }
    const auto strip = prepare_ocr_image(uniform(1040, 840, 40), {18, 0, 420, 28, false});
    EXPECT_EQ(strip.ocr.width, 1276u);
    EXPECT_EQ(strip.ocr.height, 100u);
    const auto one = prepare_ocr_image(uniform(5, 5, 200), {2, 2, 1, 1, true});
    expect_ocr_image(one, 0);
}

TEST(PrepareOcrImage, CropsTheRegionAndConvertsByLuma) {
    // 6x4 frame of distinct colours; the region is its inner 3x2.
    ScreenFrame f;
    f.width = 6;
    f.height = 4;
    f.pixels.resize(6 * 4 * 4);
    for (std::size_t i = 0; i < 24; ++i) {
        f.pixels[i * 4] = static_cast<std::uint8_t>(i * 10);       // B
        f.pixels[i * 4 + 1] = static_cast<std::uint8_t>(i * 7);    // G
        f.pixels[i * 4 + 2] = static_cast<std::uint8_t>(250 - i);  // R
        f.pixels[i * 4 + 3] = 255;
    }
    const auto out = prepare_ocr_image(f, {2, 1, 3, 2, true});
    ASSERT_EQ(out.grey_crop.pixels.size(), 6u);
    for (std::uint32_t y = 0; y < 2; ++y) {
        for (std::uint32_t x = 0; x < 3; ++x) {
            const std::size_t i = (1 + y) * 6 + 2 + x;
            const unsigned want = (29 * (i * 10) + 150 * (i * 7) + 77 * (250 - i)) >> 8;
            EXPECT_EQ(out.grey_crop.pixels[y * 3 + x], want) << x << "," << y;
        }
    }
    // Greys 114 119 124 | 144 149 154: every split between 124 and 143 ties, the first wins.
    expect_ocr_image(out, 124);
}

}  // namespace
}  // namespace pellora::scan
