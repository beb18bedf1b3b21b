// Detection of tooltips painted exactly as the fixture game paints them (DejaVu
// Sans through Pango, no display needed): every item name of the test list,
// bold and regular, 12-24 px, over the game's stash cells.
#include <gtest/gtest.h>

#include <cstring>

#include "scan/detect.hpp"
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

}  // namespace
}  // namespace pellora::test
