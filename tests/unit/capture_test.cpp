#include "scan/capture.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace pellora::scan {
namespace {

ScreenFrame grey_frame(std::uint32_t w, std::uint32_t h, std::uint8_t v, std::uint8_t x_byte = 0) {
    ScreenFrame f;
    f.width = w;
    f.height = h;
    f.pixels.resize(std::size_t{w} * h * 4, v);
    for (std::size_t i = 3; i < f.pixels.size(); i += 4) f.pixels[i] = x_byte;
    return f;
}

void set_pixel(ScreenFrame& f, std::size_t index, std::uint8_t v) {
    f.pixels[index * 4] = f.pixels[index * 4 + 1] = f.pixels[index * 4 + 2] = v;
}

struct AreaCase {
    const char* name;
    Point cursor;
    Rect screen;
    std::optional<Rect> area;
};

TEST(CaptureArea, ClipsToTheVirtualScreenWithSignedArithmetic) {
    const Rect hd{0, 0, 1920, 1080};
    const Rect left_monitor{-1920, -200, 3840, 1280};  // a monitor left of and above the primary
    const std::vector<AreaCase> cases = {
        {"centre", {960, 540}, hd, Rect{440, 120, 1040, 840}},
        {"100 right of the left edge", {100, 540}, hd, Rect{0, 120, 620, 840}},
        {"bottom-right corner", {1900, 1070}, hd, Rect{1380, 650, 540, 430}},
        {"top-left corner", {0, 0}, hd, Rect{0, 0, 520, 420}},
        {"negative origin", {-1800, -100}, left_monitor, Rect{-1920, -200, 640, 520}},
        {"negative inside", {-600, 300}, left_monitor, Rect{-1120, -120, 1040, 840}},
        {"519 left of the edge", {-519, 500}, hd, Rect{0, 80, 1, 840}},
        {"520 left of the edge", {-520, 500}, hd, std::nullopt},
        {"520 right of the edge", {1920 + 520, 500}, hd, std::nullopt},
        {"420 above", {500, -420}, hd, std::nullopt},
        {"420 below", {500, 1080 + 420}, hd, std::nullopt},
        {"419 below", {500, 1080 + 419}, hd, Rect{0, 1079, 1020, 1}},
        {"empty screen", {0, 0}, Rect{0, 0, 0, 0}, std::nullopt},
        {"int32 extremes", {INT32_MIN, INT32_MAX}, hd, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto area = capture_area(c.cursor, c.screen);
        ASSERT_EQ(area.has_value(), c.area.has_value());
        if (area) {
            EXPECT_EQ(*area, *c.area);
        }
    }
}

class FakeScreen : public scan::Screen {
  public:
    Rect screen{0, 0, 1920, 1080};
    int grabs = 0;
    Rect last_area{};
    bool wrong_size = false;

    std::optional<Point> cursor_position() override { return std::nullopt; }
    Rect virtual_screen() override { return screen; }
    std::optional<ScreenFrame> grab(const Rect& area) override {
        ++grabs;
        last_area = area;
        auto f = grey_frame(static_cast<std::uint32_t>(area.width) + (wrong_size ? 1 : 0),
                            static_cast<std::uint32_t>(area.height), 90);
        f.left = area.x;
        f.top = area.y;
        return f;
    }
};

TEST(CaptureRegion, GrabsTheClippedAreaAndNothingForAnEmptyOne) {
    FakeScreen screen;
    screen.screen = {-1280, 0, 3200, 1024};
    auto frame = capture_region(screen, {-1200, 1000});
    ASSERT_TRUE(frame);
    EXPECT_EQ(screen.last_area, (Rect{-1280, 580, 600, 444}));
    EXPECT_EQ(frame->left, -1280);
    EXPECT_EQ(frame->width, 600u);

    screen.grabs = 0;
    EXPECT_FALSE(capture_region(screen, {-1280 - 520, 500}));
    EXPECT_EQ(screen.grabs, 0) << "an empty region must not touch the display";

    screen.wrong_size = true;
    EXPECT_FALSE(capture_region(screen, {0, 500})) << "a grab of another size is refused";
}

TEST(Luma, WeightsAndRange) {
    EXPECT_EQ(luma(0, 0, 0), 0);
    EXPECT_EQ(luma(255, 255, 255), 255);
    EXPECT_EQ(luma(255, 0, 0), 28);   // blue: 29*255 >> 8
    EXPECT_EQ(luma(0, 255, 0), 149);  // green
    EXPECT_EQ(luma(0, 0, 255), 76);   // red
    EXPECT_EQ(luma(10, 20, 30), (29 * 10 + 150 * 20 + 77 * 30) >> 8);
}

TEST(LumaAt, InsideAndOutside) {
    ScreenFrame f = grey_frame(3, 2, 0, 255);
    f.pixels[(1 * 3 + 2) * 4 + 1] = 255;  // green of pixel (2, 1)
    EXPECT_EQ(luma_at(f, 2, 1), 149);
    EXPECT_EQ(luma_at(f, 0, 0), 0) << "the fourth byte is never read";
    for (auto [x, y] : std::vector<std::pair<int, int>>{{-1, 0}, {0, -1}, {3, 0}, {0, 2}}) {
        EXPECT_FALSE(luma_at(f, x, y)) << x << "," << y;
    }
}

TEST(BlackFrame, MeanOfEverySixteenthPixel) {
    struct Case {
        const char* name;
        ScreenFrame frame;
        bool black;
    };
    ScreenFrame one_bright = grey_frame(64, 16, 0);  // 1024 pixels, 64 samples
    set_pixel(one_bright, 0, 255);                   // 255 / 64 = 3
    ScreenFrame two_bright = one_bright;
    set_pixel(two_bright, 16, 1);  // (255 + 1) / 64 = 4
    ScreenFrame unsampled = grey_frame(64, 16, 0);
    for (std::size_t i = 0; i < 1024; ++i) {
        if (i % 16 != 0) set_pixel(unsampled, i, 255);
    }
    std::vector<Case> cases = {
        {"all luma 3", grey_frame(40, 30, 3), true},
        {"all luma 4", grey_frame(40, 30, 4), false},
        {"1x1 luma 3", grey_frame(1, 1, 3), true},
        {"1x1 luma 4", grey_frame(1, 1, 4), false},
        {"255 among 63 zeros", one_bright, true},
        {"mean exactly 4", two_bright, false},
        {"only unsampled pixels bright", unsampled, true},
        {"fourth byte ignored", grey_frame(16, 16, 0, 255), true},
        {"empty", ScreenFrame{}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(is_black_frame(c.frame), c.black) << c.name;
}

std::uint32_t u32_at(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

TEST(GrayBmp, HeaderAndPaletteOfOnePixel) {
    const std::vector<std::uint8_t> grey{77};
    const auto bmp = encode_gray_bmp(grey, 1, 1);
    ASSERT_EQ(bmp.size(), 1082u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    const std::vector<std::pair<std::size_t, std::uint32_t>> fields = {
        {2, 1082}, {6, 0},  {10, 1078}, {14, 40}, {18, 1},   {22, 1},
        {30, 0},   {34, 4}, {38, 0},    {42, 0},  {46, 256}, {50, 0}};
    for (auto [at, value] : fields) EXPECT_EQ(u32_at(bmp, at), value) << "offset " << at;
    EXPECT_EQ(bmp[26] | bmp[27] << 8, 1);
    EXPECT_EQ(bmp[28] | bmp[29] << 8, 8);
    for (std::uint32_t i = 0; i < 256; ++i) {
        ASSERT_EQ(u32_at(bmp, 54 + i * 4), i | i << 8 | i << 16) << "palette entry " << i;
    }
    EXPECT_EQ(bmp[1078], 77);
    EXPECT_EQ(bmp[1079], 0);
    EXPECT_EQ(bmp[1080], 0);
    EXPECT_EQ(bmp[1081], 0);
}

TEST(GrayBmp, RowsBottomUpWithPadding) {
    struct Case {
        std::uint32_t width, height, stride;
    };
    for (const auto& c : std::vector<Case>{{3, 2, 4}, {4, 2, 4}, {5, 3, 8}, {1, 2, 4}}) {
        SCOPED_TRACE(c.width);
        std::vector<std::uint8_t> grey(std::size_t{c.width} * c.height);
        for (std::size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<std::uint8_t>(i + 1);
        const auto bmp = encode_gray_bmp(grey, c.width, c.height);
        ASSERT_EQ(bmp.size(), 1078u + c.stride * c.height);
        EXPECT_EQ(u32_at(bmp, 2), bmp.size());
        EXPECT_EQ(u32_at(bmp, 34), c.stride * c.height);
        for (std::uint32_t row = 0; row < c.height; ++row) {
            const std::uint32_t src_row = c.height - 1 - row;
            for (std::uint32_t x = 0; x < c.stride; ++x) {
                const std::uint8_t want = x < c.width ? grey[src_row * c.width + x] : 0;
                EXPECT_EQ(bmp[1078 + row * c.stride + x], want) << "row " << row << " x " << x;
            }
        }
    }
}

}  // namespace
}  // namespace pellora::scan
