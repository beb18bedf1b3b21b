// The fixture games' busy backdrop must measure as the game's real inventory screen
// does at 1920 x 1080 (see support/game_scene.hpp): otherwise the recognition's
// figures on it say nothing about players' screens.
#include <gtest/gtest.h>

#include <memory>

#include "scan/capture.hpp"
#include "support/catalogue_rows.hpp"
#include "support/game_scene.hpp"
#include "support/item_names.hpp"
#include "support/tooltip_painter.hpp"

namespace pellora::test {
namespace {

constexpr int width = 1920, height = 1080, pitch = 63;

struct Painted {
    GameScreen screen;
    scan::ScreenFrame frame;
    int luma(int x, int y) const { return *scan::luma_at(frame, x, y); }
};

Painted paint_busy() {
    const auto names = read_item_names(PELLORA_SOURCE_DIR "/tests/data/item_names.txt");
    Painted p{busy_screen(width, height, pitch, names.value(), catalogue_short_names()), {}};
    const std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height), cairo_surface_destroy);
    cairo_t* cr = cairo_create(surface.get());
    paint_screen(cr, p.screen);
    cairo_destroy(cr);
    cairo_surface_flush(surface.get());
    p.frame.width = width;
    p.frame.height = height;
    const auto* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < height; ++y)
        p.frame.pixels.insert(p.frame.pixels.end(), data + y * stride,
                              data + y * stride + width * 4);
    return p;
}

const Painted& busy() {
    static const Painted painted = paint_busy();
    return painted;
}

// The stash: from its leftmost item to the screen's right edge, as deep as its items go.
Box stash_of(const GameScreen& screen) {
    Box b{width, 0, 0, 0};
    for (const auto& item : screen.items) {
        b.x = std::min(b.x, item.box.x - 1);
        b.h = std::max(b.h, item.box.y + item.box.h);
    }
    b.w = width - b.x;
    return b;
}

TEST(BusyBackdrop, TheStashIsMostlyDarkWithBrightHighlightsLikeTheGames) {
    const auto& p = busy();
    const Box stash = stash_of(p.screen);
    ASSERT_GT(stash.w, 10 * pitch);
    long dark = 0, bright = 0, all = 0;
    for (int y = stash.y; y < stash.y + stash.h; ++y) {
        for (int x = stash.x; x < stash.x + stash.w; ++x) {
            const int v = p.luma(x, y);
            dark += v < 49;
            bright += v >= 120;
            ++all;
        }
    }
    EXPECT_GT(dark * 100 / all, 50) << "more than half the stash is darker than luma 49";
    EXPECT_GE(bright * 100 / all, 4) << "highlights of luma 120 or more: about 6%";
    EXPECT_LE(bright * 100 / all, 8);
}

TEST(BusyBackdrop, GridLinesOnTheGamesPitchAndEmptyCellsAFineHatch) {
    const auto& p = busy();
    const Box stash = stash_of(p.screen);
    // The grid: lines on the 63-px pitch, luma 64 to 88, wherever no item lies over them.
    const auto covered = [&](int x, int y) {
        return std::any_of(p.screen.items.begin(), p.screen.items.end(),
                           [&](const StashCell& c) { return c.box.contains(x, y); });
    };
    int grid_pixels = 0;
    for (int x = stash.x; x < width; x += pitch) {
        for (int y = 0; y < stash.h; ++y) {
            if (covered(x, y)) continue;
            ++grid_pixels;
            const int v = p.luma(x, y);
            ASSERT_GE(v, 64) << x << "," << y;
            ASSERT_LE(v, 88) << x << "," << y;
        }
    }
    EXPECT_GT(grid_pixels, 1000);
    // An empty cell: neighbouring pixels alternate between luma about 57 and 64.
    int empty_cells = 0;
    for (int top = 0; top + pitch <= stash.h; top += pitch) {
        for (int left = stash.x; left + pitch <= width; left += pitch) {
            const int cx = left + pitch / 2, cy = top + pitch / 2;
            if (covered(cx, cy)) continue;
            ++empty_cells;
            const int a = p.luma(cx, cy), right = p.luma(cx + 1, cy), below = p.luma(cx, cy + 1);
            EXPECT_NE(a, right);
            EXPECT_NE(a, below);
            EXPECT_EQ(a, p.luma(cx + 1, cy + 1));
            const int b = right;
            EXPECT_GE(std::min(a, b), 54);
            EXPECT_LE(std::max(a, b), 68);
            EXPECT_GE(std::min(a, b), 49) << "bright by the detection's threshold";
        }
    }
    EXPECT_GT(empty_cells, 10);
}

TEST(BusyBackdrop, EveryItemShowsAShortNameTopRightAndSlotsStandBesideTheStash) {
    const auto& p = busy();
    EXPECT_GE(p.screen.labels.size(), p.screen.items.size());
    // Each item's label: text of luma about 200 in its top-right corner, 10 px high.
    for (const auto& item : p.screen.items) {
        int brightest = 0;
        for (int y = item.box.y + 2; y < item.box.y + 14; ++y)
            for (int x = item.box.x + item.box.w - 30; x < item.box.x + item.box.w - 2; ++x)
                brightest = std::max(brightest, p.luma(x, y));
        EXPECT_GE(brightest, 180) << item.name;
    }
    // The equipment slots: boxes 96 to 130 px wide, their bright border over a dark
    // inside, left of the stash and within 520 px of it.
    const Box stash = stash_of(p.screen);
    int slots = 0;
    for (const auto& [box, colour, hatch] : p.screen.boxes) {
        if (box.x + box.w > stash.x || box.w < 90 || box.w > 140 || box.h < 60) continue;
        const bool framed = p.luma(box.x + 1, box.y) >= 100 &&
                            p.luma(box.x + box.w - 2, box.y) >= 100 &&
                            p.luma(box.x, box.y + box.h / 2) >= 100;
        if (!framed || p.luma(box.x + 3, box.y + 3) >= 49) continue;
        ++slots;
        EXPECT_GE(box.w, 96);
        EXPECT_LE(box.w, 130);
        EXPECT_GE(box.x, stash.x - 520);
    }
    EXPECT_GE(slots, 6);
}

}  // namespace
}  // namespace pellora::test
