// Detection over the game's busy screen: the stash around the tooltip is mostly
// dark, so the panel's walks and its top line could run on into it.
#include <gtest/gtest.h>

#include <algorithm>

#include "scan/detect.hpp"
#include "support/frame_canvas.hpp"

namespace pellora::scan {
namespace {

using test::Canvas;

// A dark stash: 30-px items of two dark colours in a checkerboard, each with a thin
// bright highlight along its top, and a grid line of luma 72 every 63 px.
Canvas dark_stash(std::uint32_t w = 1040, std::uint32_t h = 840) {
    Canvas c(w, h, 30);
    for (int y = 0; y < static_cast<int>(h); y += 30) {
        for (int x = 0; x < static_cast<int>(w); x += 30) {
            const bool odd = (x / 30 + y / 30) % 2 == 1;
            c.fill(x, y, 30, 30, odd ? 24 : 36, odd ? 26 : 38, odd ? 22 : 34);
            c.fill(x + 4, y + 3, 20, 1, 150);
        }
    }
    for (int x = 0; x < static_cast<int>(w); x += 63) c.fill(x, 0, 1, static_cast<int>(h), 72);
    for (int y = 0; y < static_cast<int>(h); y += 63) c.fill(0, y, static_cast<int>(w), 1, 72);
    return c;
}

// The tooltip: the panel's fill (14, 15, 14) under its top line, and "text" strokes.
void tooltip(Canvas& c, int x, int y, int w, int rows, bool text = true) {
    c.fill(x, y, w, rows, 14, 15, 14);
    c.fill(x, y, w, 1, 196);
    if (!text) return;
    for (int tx = x + 12; tx + 6 < x + w - 12; tx += 9) c.fill(tx, y + rows / 2 - 6, 4, 12, 220);
}

TEST(DetectOnTheBusyScreen, APanelsBoxEndsAtItsOwnEdgesThoughTheStashAroundItIsDark) {
    struct Case {
        const char* name;
        int x, y, w, rows;
    };
    const Case cases[] = {
        {"in the middle", 380, 300, 300, 60},
        {"its text across the middle column", 380, 300, 301, 44},
        {"narrow", 500, 420, 130, 44},
        {"tall", 200, 200, 600, 400},
    };
    for (const auto& t : cases) {
        Canvas c = dark_stash();
        tooltip(c, t.x, t.y, t.w, t.rows);
        // The cursor 13 left of and 13 below a point of the top line.
        const auto region = detect_tooltip(c.frame, t.x + 20 - 13, t.y + 13);
        // The panel and the row under it, where the downward walk stops, as on a
        // plain screen.
        EXPECT_EQ(region, (TooltipRegion{t.x, t.y, t.w, t.rows + 1, true})) << t.name;
    }
}

TEST(DetectOnTheBusyScreen, TheTopLineEndsWhereThePanelDoes) {
    // A bright highlight goes on along the top line's row past the panel's end, over
    // the dark stash: edge pixels, but not over the panel's fill.
    Canvas c = dark_stash();
    tooltip(c, 380, 300, 300, 60);
    c.fill(680, 300, 90, 1, 150);
    EXPECT_EQ(detect_tooltip(c.frame, 387, 313), (TooltipRegion{380, 300, 300, 61, true}));
}

TEST(DetectOnTheBusyScreen, APanelAtTheScreensEdgeOrCutOffByTheGrab) {
    // The cursor near the frame's right border: within 520 px that border is the
    // screen's edge, where the game moves the panel to end, padding and all; farther
    // off the grab cut the screen there, and the panel's text may go on past it.
    struct Case {
        const char* name;
        std::uint32_t frame_w;
        int px;
        bool text_to_border;
    };
    const Case cases[] = {
        {"moved inside the screen's right edge", 900, 840, false},
        {"cut off by the grab", 1040, 520, true},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        Canvas c = dark_stash(t.frame_w, 840);
        // Beside the cursor, and so to the border.
        const int x = std::min(t.px + 1, static_cast<int>(t.frame_w) - 320), y = 400;
        const int w = static_cast<int>(t.frame_w) - x;
        tooltip(c, x, y, w, 50, false);
        const int text_end = t.text_to_border ? static_cast<int>(t.frame_w) : x + w - 12;
        for (int tx = x + 12; tx < text_end; tx += 9) c.fill(tx, y + 19, 4, 12, 220);
        if (!t.text_to_border) {
            // Under the panel's left end the stash happens to be as dark as its fill:
            // the padding at its right end still says where the panel ends.
            c.fill(x, y + 50, 40, 60, 14, 15, 14);
        }
        EXPECT_EQ(detect_tooltip(c.frame, t.px, y + 13), (TooltipRegion{x, y, w, 51, true}));
    }
}

}  // namespace
}  // namespace pellora::scan
