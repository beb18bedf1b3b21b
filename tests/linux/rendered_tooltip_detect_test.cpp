// Detection of tooltips painted exactly as the fixture game paints them (DejaVu
// Sans through Pango, no display needed): every item name of the test list,
// bold and regular, 12-24 px, over the flat backdrop's stash cells and over the busy
// one's dark stash.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <tuple>

#include "scan/detect.hpp"
#include "support/catalogue_rows.hpp"
#include "support/item_names.hpp"
#include "support/tooltip_painter.hpp"

namespace pellora::test {
namespace {

using scan::TooltipRegion;

constexpr int width = 1040, height = 300;
constexpr int pointer_x = 100, pointer_y = 120;

// The frame as a grab gives it: cairo's RGB24 is B,G,R,X in memory here.
scan::ScreenFrame frame_of(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    scan::ScreenFrame frame;
    frame.width = width;
    frame.height = height;
    frame.pixels.resize(std::size_t{width} * height * 4);
    const auto* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y)
        std::memcpy(frame.pixels.data() + std::size_t(y) * width * 4, data + y * stride, width * 4);
    return frame;
}

TEST(RenderedTooltip, EveryPanelWideEnoughIsFoundWhateverCrossesItsMiddle) {
    const auto names = read_item_names(PELLORA_SOURCE_DIR "/tests/data/item_names.txt");
    ASSERT_TRUE(names && !names->empty());
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    int middle_blocked[2] = {0, 0};  // bold, regular
    for (const auto& name : *names) {
        for (const bool bold : {true, false}) {
            for (int px = 12; px <= 24; ++px) {
                cairo_set_source_rgb(cr, 62 / 255.0, 64 / 255.0, 60 / 255.0);  // a stash cell
                cairo_paint(cr);
                const auto drawn =
                    paint_tooltip(cr, width, height, pointer_x, pointer_y, {px, bold}, name);
                const Box& panel = drawn.panel;
                const auto frame = frame_of(surface);
                const auto region = scan::detect_tooltip(frame, pointer_x, pointer_y);
                SCOPED_TRACE(name + (bold ? " bold " : " regular ") + std::to_string(px) + "px");
                if (drawn.narrow) {
                    EXPECT_FALSE(region.found) << "narrower than the 120-px minimum";
                    continue;
                }
                // The panel, plus the row under it where the downward walk stops.
                EXPECT_EQ(region, (TooltipRegion{panel.x, panel.y, panel.w, panel.h + 1, true}));
                middle_blocked[bold ? 0 : 1] +=
                    !scan::find_tooltip_box(frame, panel.x + 2, panel.y).has_value();
            }
        }
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    // The list must hold names whose strokes cross the middle column in both weights,
    // or this test shows nothing about them.
    EXPECT_GT(middle_blocked[0], 0);
    EXPECT_GT(middle_blocked[1], 0);
    std::printf("panels whose middle walk ends in a glyph: bold %d, regular %d\n",
                middle_blocked[0], middle_blocked[1]);
}

// Over the busy backdrop, the pointer in turn on three places of its stash: every
// panel comes out as its own box (and the row under it), and every small box, dark or
// light grey, as the strip narrowed to it.
TEST(RenderedTooltip, OnTheBusyScreenEveryPanelAndSmallBoxIsFoundToItsOwnEdges) {
    const auto names = read_item_names(PELLORA_SOURCE_DIR "/tests/data/item_names.txt");
    ASSERT_TRUE(names && !names->empty());
    // The part of a 1920 x 1080 busy screen the frame shows: the stash by the slots.
    constexpr int screen_w = 1920, screen_h = 1080, left = 560, top = 300;
    cairo_surface_t* screen = cairo_image_surface_create(CAIRO_FORMAT_RGB24, screen_w, screen_h);
    cairo_t* screen_cr = cairo_create(screen);
    paint_screen(screen_cr, busy_screen(screen_w, screen_h, 63, *names, catalogue_short_names()));
    cairo_destroy(screen_cr);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    const int pointers[3][2] = {{100, 120}, {430, 150}, {700, 110}};
    int round = 0, narrow = 0;
    for (const auto& name : *names) {
        for (const bool bold : {true, false}) {
            for (int px = 12; px <= 24; ++px) {
                const auto [x, y] = pointers[round % 3];
                const bool light = round++ % 2 == 1;
                cairo_set_source_surface(cr, screen, -left, -top);
                cairo_paint(cr);
                const auto drawn = paint_tooltip(cr, width, height, x, y, {px, bold, light}, name);
                const Box& panel = drawn.panel;
                const auto region = scan::detect_tooltip(frame_of(surface), x, y);
                SCOPED_TRACE(name + (bold ? " bold " : " regular ") + std::to_string(px) + "px" +
                             (light ? " light" : " dark"));
                if (drawn.narrow) {
                    ++narrow;
                    // The strip (8 px right of the pointer, or as far right as the frame
                    // lets it start; 36 to 8 px above it), narrowed to the box.
                    const int from = std::max(std::min(x + 8, width - 420), panel.x);
                    EXPECT_EQ(region,
                              (TooltipRegion{from, y - 36, panel.x + panel.w - from, 28, false}));
                    continue;
                }
                if (panel.x + panel.w < width) {
                    EXPECT_EQ(region,
                              (TooltipRegion{panel.x, panel.y, panel.w, panel.h + 1, true}));
                    continue;
                }
                // Reaching the frame's border, 520 px or more right of the pointer, the
                // panel may go on past what the grab took: only its left end keeps the
                // walk to its fill, so a stash as dark as that fill under it may add a
                // few rows.
                EXPECT_EQ(std::tuple(region.x, region.y, region.width, region.found),
                          std::tuple(panel.x, panel.y, panel.w, true));
                EXPECT_GE(region.height, panel.h + 1);
                EXPECT_LE(region.height, panel.h + 8);
            }
        }
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    cairo_surface_destroy(screen);
    EXPECT_GT(narrow, 100) << "the list must hold names too short for a panel";
}

}  // namespace
}  // namespace pellora::test
