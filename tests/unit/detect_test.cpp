#include "scan/detect.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "support/frame_canvas.hpp"

namespace pellora::scan {
namespace {

using test::Canvas;

TEST(EdgePixel, NeedsADarkAndABrightInFrameNeighbour) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> levels;  // 3x3, row by row
        bool edge;
    };
    const std::vector<Case> cases = {
        {"line over dark", {49, 49, 49, 49, 49, 49, 0, 48, 0}, true},
        {"48 is not bright", {49, 49, 49, 49, 48, 49, 0, 0, 0}, false},
        {"solid bright", {200, 200, 200, 200, 200, 200, 200, 200, 200}, false},
        {"isolated dot", {0, 0, 0, 0, 255, 0, 0, 0, 0}, false},
        {"diagonals do not count", {0, 255, 0, 255, 255, 255, 0, 255, 0}, false},
    };
    for (const auto& c : cases) {
        Canvas canvas(3, 3, 0);
        for (int i = 0; i < 9; ++i) canvas.fill(i % 3, i / 3, 1, 1, c.levels[i]);
        EXPECT_EQ(is_edge_pixel(canvas.frame, 1, 1), c.edge) << c.name;
    }
    // Top row: no upper neighbour; left bright and lower dark make an edge pixel.
    Canvas top(3, 2, 0);
    top.fill(0, 0, 2, 1, 120);
    EXPECT_TRUE(is_edge_pixel(top.frame, 1, 0));
    EXPECT_FALSE(is_edge_pixel(top.frame, -1, 0));
    EXPECT_FALSE(is_edge_pixel(top.frame, 3, 0));
    EXPECT_FALSE(is_edge_pixel(top.frame, 0, 2));
}

TEST(DetectTooltip, WorkedFrame) {
    Canvas c(600, 300, 128);
    c.panel(100, 80, 300, 100);
    // The cursor 13 left of and 13 below the line's point (250, 80).
    EXPECT_EQ(detect_tooltip(c.frame, 237, 93), (TooltipRegion{100, 80, 300, 101, true}));
    EXPECT_EQ(find_tooltip_box(c.frame, 399, 80), (Rect{100, 80, 300, 101}));
}

TEST(DetectTooltip, SizeLimits) {
    struct Case {
        int width, rows;  // box height = rows + 1 (the background row under the panel)
        bool found;
    };
    const std::vector<Case> cases = {
        {119, 60, false}, {120, 60, true}, {900, 60, true},  {901, 60, false},
        {300, 38, false}, {300, 39, true}, {300, 699, true}, {300, 700, false},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(testing::Message() << t.width << "x" << t.rows);
        Canvas c(1040, 840, 128);
        const int x = 60, y = 100;
        c.panel(x, y, t.width, t.rows);
        const int seed_x = x + t.width / 2;
        const auto box = find_tooltip_box(c.frame, seed_x, y);
        EXPECT_EQ(box.has_value(), t.found);
        if (box) {
            EXPECT_EQ(*box, (Rect{x, y, t.width, t.rows + 1}));
        }
        // Through the seed search and, for the cursor lower in the band over the panel's
        // first column (the seed then lands in its dark body), the row scan.
        const auto seeded = detect_tooltip(c.frame, seed_x - 13, y + 13);
        EXPECT_EQ(seeded.found, t.found);
        const auto scanned = detect_tooltip(c.frame, x, y + 30);
        EXPECT_EQ(scanned.found, t.found);
        if (t.found) {
            EXPECT_EQ(scanned, seeded);
        }
    }
}

TEST(DetectTooltip, InteriorDarknessLimit) {
    for (const auto& [level, found] :
         std::vector<std::pair<std::uint8_t, bool>>{{59, true}, {60, false}}) {
        Canvas c(600, 300, 128);
        const int x = 100, y = 80, w = 300, rows = 100;
        c.panel(x, y, w, rows);
        // Every sampled pixel (from row y + 2, from column x + 2, every 4th) at `level`;
        // the row under the line, the walk's column and the panel's outer columns stay
        // dark. mid = x + 149, x + 1 and x + w - 2 are not sampled.
        c.fill(x + 1, y + 2, w - 2, rows - 2, level);
        for (const int column : {x + 1, x + (w - 1) / 2, x + w - 2})
            c.fill(column, y + 1, 1, rows - 1, 20);
        EXPECT_EQ(find_tooltip_box(c.frame, x + 10, y).has_value(), found) << int(level);
    }
}

TEST(DetectTooltip, PanelCutByTheTopBorder) {
    Canvas c(600, 300, 128);
    c.fill(100, 0, 300, 70, 20);  // the panel's upper part lies above the frame
    c.fill(100, 10, 300, 1, 200);
    EXPECT_EQ(detect_tooltip(c.frame, 237, 23), (TooltipRegion{100, 0, 300, 71, true}));
}

TEST(DetectTooltip, SeedSearchBeatsAHigherPanelOfTheRowScan) {
    // The cursor (187, 313) seeds at (200, 300), the seed's arms reach columns 192 to 208.
    Canvas c(1040, 840, 128);
    c.panel(59, 253, 131, 50);  // only the row scan reaches this one, and it is higher
    EXPECT_EQ(detect_tooltip(c.frame, 187, 313), (TooltipRegion{59, 253, 131, 51, true}));
    c.panel(192, 300, 300, 60);  // the seed lands on this line
    EXPECT_EQ(detect_tooltip(c.frame, 187, 313), (TooltipRegion{192, 300, 300, 61, true}));
}

TEST(DetectTooltip, SeedsReachEightPixelsAndTryRightLeftBelowAbove) {
    // The cursor's seed point is (px + 13, py - 13) = (513, 287). A higher panel
    // over the cursor's column that only the row scan reaches is the answer whenever
    // the seeds miss.
    const int sx = 513, sy = 287;
    const TooltipRegion higher{200, 240, 305, 41, true};
    const struct {
        const char* name;
        std::vector<std::array<int, 3>> lines;  // left, row, width: a panel of 60 rows each
        TooltipRegion want;
    } cases[] = {
        {"8 px right of the seed", {{sx + 8, sy, 300}}, {sx + 8, sy, 300, 61, true}},
        {"9 px right: out of reach", {{sx + 9, sy, 300}}, higher},
        {"8 px left", {{sx - 8 - 299, sy, 300}}, {sx - 307, sy, 300, 61, true}},
        {"9 px left: out of reach", {{sx - 9 - 299, sy, 300}}, higher},
        {"right before below",
         {{sx + 3, sy, 300}, {sx - 200, sy + 3, 202}},
         {sx + 3, sy, 300, 61, true}},
        {"left before below",
         {{sx - 3 - 299, sy, 300}, {sx - 1, sy + 3, 200}},
         {sx - 302, sy, 300, 61, true}},
    };
    for (const auto& c : cases) {
        Canvas canvas(1040, 840, 128);
        canvas.panel(200, 240, 305, 40);
        for (const auto& [left, row, width] : c.lines) canvas.panel(left, row, width, 60);
        EXPECT_EQ(detect_tooltip(canvas.frame, sx - 13, sy + 13), c.want) << c.name;
    }
}

TEST(DetectTooltip, RowScanReachesSixtyRowsAboveAndBelowTheCursor) {
    // The panel too far above or below the cursor for the seeds: only the row scan
    // can find it.
    for (const auto& [offset, found] :
         std::vector<std::pair<int, bool>>{{-60, true}, {-61, false}, {60, true}, {61, false}}) {
        Canvas c(1040, 840, 128);
        const int py = 400;
        c.panel(600, py + offset, 300, offset < 0 ? 40 : 60);
        // Above the cursor the panel's lower edge must stay out of the band too.
        if (offset < 0) c.fill(600, py + offset + 40, 300, py - (py + offset + 40) + 61, 20);
        EXPECT_EQ(detect_tooltip(c.frame, 700, py).found, found) << offset;
    }
}

TEST(DetectTooltip, FallbackStrip) {
    struct Case {
        const char* name;
        std::uint32_t w, h;
        int px, py;
        TooltipRegion want;
    };
    const std::vector<Case> cases = {
        {"near the top-left", 1040, 840, 10, 10, {18, 0, 420, 28, false}},
        {"middle", 1040, 840, 520, 420, {528, 384, 420, 28, false}},
        {"near the bottom-right", 1040, 840, 1030, 830, {620, 794, 420, 28, false}},
        {"cursor below the frame", 1040, 840, 500, 900, {508, 812, 420, 28, false}},
        {"cursor left of the frame", 1040, 840, -20, 100, {0, 64, 420, 28, false}},
        {"narrower than 420", 300, 100, 50, 50, {0, 14, 300, 28, false}},
        {"lower than 28", 600, 20, 100, 30, {108, 0, 420, 20, false}},
        {"1x1", 1, 1, 0, 0, {0, 0, 1, 1, false}},
    };
    for (const auto& c : cases) {
        Canvas canvas(c.w, c.h, 128);
        EXPECT_EQ(detect_tooltip(canvas.frame, c.px, c.py), c.want) << c.name;
    }
}

TEST(DetectTooltip, RowScanNeedsARunOf120) {
    // Two lines of 119 on one row, 1 px apart, never make a run of 120, though the
    // cursor stands over them.
    Canvas c(1040, 840, 128);
    c.panel(100, 200, 119, 60);
    c.fill(220, 200, 119, 60, 20);
    c.fill(220, 200, 119, 1, 200);
    EXPECT_FALSE(detect_tooltip(c.frame, 200, 230).found);
}

// A glyph's solid stroke (3x3 bright: its middle pixel is no edge pixel) across
// the walk's column ends the walk there.
TEST(DetectTooltip, APanelWhoseMiddleColumnCrossesAStrokeIsWalkedBesideIt) {
    Canvas c(600, 300, 128);
    c.panel(100, 80, 300, 100);
    c.fill(248, 90, 4, 4, 220);  // on the middle column (249), 10 rows under the line
    EXPECT_EQ(find_tooltip_box(c.frame, 250, 80), std::nullopt) << "the middle walk is blocked";
    EXPECT_EQ(detect_tooltip(c.frame, 237, 93), (TooltipRegion{100, 80, 300, 101, true}));

    // "Text" from `from` to `to`: two rows of short strokes, staggered so that every
    // column crosses one, and too short to pass for a line of their own.
    const auto panel_with_text = [](int from, int to) {
        Canvas t(600, 300, 128);
        t.panel(100, 80, 300, 100);
        for (int x = from; x < to; x += 8) t.fill(x, 90, std::min(6, to - x), 4, 220);
        for (int x = from + 4; x < to; x += 8) t.fill(x, 96, std::min(6, to - x), 4, 220);
        t.fill(from, 96, 4, 4, 220);
        return t;
    };
    // The padding at both ends stays free.
    EXPECT_EQ(detect_tooltip(panel_with_text(104, 396).frame, 237, 93),
              (TooltipRegion{100, 80, 300, 101, true}));
    EXPECT_FALSE(detect_tooltip(panel_with_text(101, 399).frame, 237, 93).found)
        << "no column reaches the bottom";
}

TEST(DetectTooltip, WhatTheMiddleWalkFindsComesFirst) {
    // The middle walk finds this panel 101 rows high; a walk beside the text would
    // run on into the dark ground under it. The middle's box is the answer.
    Canvas c(600, 400, 128);
    c.panel(100, 80, 300, 100);
    c.fill(102, 180, 4, 200, 20);
    EXPECT_EQ(detect_tooltip(c.frame, 237, 93), (TooltipRegion{100, 80, 300, 101, true}));
}

// The stash as the game draws it: cells lighter than the darkness limit down to
// row 419, 880 px wide, the dark ground below and beside them. The grid's lower border over the
// ground passes for a panel (a line of edge pixels with dark below), 39 rows under the pointer.
Canvas stash_above_ground() {
    Canvas c(1040, 840, 27);
    c.fill(60, 0, 880, 420, 63);
    return c;
}

TEST(DetectTooltip, TheSeedLineIsWalkedBesideItsTextBeforeTheRowScan) {
    constexpr TooltipRegion border{60, 419, 880, 421, true};
    {
        Canvas c = stash_above_ground();
        EXPECT_EQ(detect_tooltip(c.frame, 437, 380), border) << "the border alone";
    }
    // The tooltip on the grid's bottom row, its seed line on row 367 and a glyph's
    // stroke across its middle column: the tooltip, not the border lower down.
    Canvas c = stash_above_ground();
    c.panel(300, 367, 300, 40);
    c.fill(447, 377, 4, 4, 220);
    ASSERT_EQ(find_tooltip_box(c.frame, 450, 367), std::nullopt) << "the middle walk is blocked";
    EXPECT_EQ(detect_tooltip(c.frame, 437, 380), (TooltipRegion{300, 367, 300, 41, true}));

    // The same with a whole panel lower in the band instead of the border.
    Canvas two(1040, 840, 128);
    two.panel(100, 300, 300, 60);
    two.fill(248, 310, 4, 4, 220);
    two.panel(150, 362, 300, 40);
    EXPECT_EQ(detect_tooltip(two.frame, 187, 313), (TooltipRegion{100, 300, 300, 61, true}));
}

TEST(DetectTooltip, ALineOnlyTheRowScanFindsIsWalkedBesideItsTextLast) {
    // The cursor over the blocked panel's last columns, its seed's arms right of them:
    // the border's box comes first.
    Canvas c = stash_above_ground();
    c.panel(300, 367, 300, 40);
    c.fill(447, 377, 4, 4, 220);
    EXPECT_EQ(detect_tooltip(c.frame, 597, 420), (TooltipRegion{60, 419, 880, 421, true}));
    // With nothing else in the band, the walk beside the text finds it.
    Canvas alone(1040, 840, 128);
    alone.panel(300, 367, 300, 40);
    alone.fill(447, 377, 4, 4, 220);
    EXPECT_EQ(detect_tooltip(alone.frame, 597, 420), (TooltipRegion{300, 367, 300, 41, true}));
}

// Boxes the seed search's middle walk accepts come out as they always have, also
// with a blocked line nearby or a side column that would walk elsewhere.
TEST(DetectTooltip, SeedBoxesTheMiddleWalkAcceptsAreUnchanged) {
    struct Case {
        const char* name;
        void (*paint)(Canvas&);
        int px, py;
        TooltipRegion want;
    };
    const Case cases[] = {
        {"the worked frame",
         [](Canvas& c) { c.panel(100, 80, 300, 100); },
         237,
         93,
         {100, 80, 300, 101, true}},
        {"cut by the top border",
         [](Canvas& c) {
             c.fill(100, 0, 300, 70, 20);
             c.fill(100, 10, 300, 1, 200);
         },
         237,
         23,
         {100, 0, 300, 71, true}},
        {"a stroke beside the middle column",
         [](Canvas& c) {
             c.panel(100, 80, 300, 100);
             c.fill(260, 90, 4, 4, 220);
         },
         237,
         93,
         {100, 80, 300, 101, true}},
        {"a side column that would run on into the dark",
         [](Canvas& c) {
             c.panel(100, 80, 300, 100);
             c.fill(102, 180, 4, 200, 20);
         },
         237,
         93,
         {100, 80, 300, 101, true}},
        {"8 px right of the seed",
         [](Canvas& c) { c.panel(258, 87, 300, 60); },
         237,
         100,
         {258, 87, 300, 61, true}},
        {"a line too short for a panel on the seed, the panel 3 rows below",
         [](Canvas& c) {
             c.panel(220, 87, 60, 2);
             c.panel(150, 90, 300, 60);
         },
         237,
         100,
         {150, 90, 300, 61, true}},
        {"the seed line below, a stash around it",
         [](Canvas& c) {
             c.fill(0, 0, 600, 300, 63);
             c.panel(100, 83, 300, 60);
         },
         237,
         93,
         {100, 83, 300, 61, true}},
    };
    for (const auto& t : cases) {
        Canvas c(600, 400, 128);
        t.paint(c);
        EXPECT_EQ(detect_tooltip(c.frame, t.px, t.py), t.want) << t.name;
    }
}

// The game draws its tooltip beside the cursor, moved only to stay on the screen: a
// panel of the row scan must span the cursor's column or the seed's, 13 px right of
// it. The seeds miss every panel here (the cursor 40 rows below their lines).
TEST(DetectTooltip, ARowScanPanelSpansTheCursorsOrTheSeedsColumn) {
    constexpr int py = 400, line = py - 40;
    struct Case {
        const char* name;
        int px;
        std::vector<std::array<int, 2>> panels;  // left and width; 60 rows each, on `line`
        TooltipRegion want;
    };
    const TooltipRegion none{508, 364, 420, 28, false};  // the strip beside the cursor
    const Case cases[] = {
        {"a slot 500 px left of the cursor", 500, {{0, 130}}, none},
        {"a run of cells far right", 500, {{700, 300}}, none},
        {"over the cursor", 500, {{380, 300}}, {380, line, 300, 61, true}},
        {"from the cursor's column", 500, {{500, 300}}, {500, line, 300, 61, true}},
        {"ending at the cursor's column", 500, {{201, 300}}, {201, line, 300, 61, true}},
        {"ending one column short of it", 500, {{200, 300}}, none},
        {"over the seed's column only", 500, {{513, 200}}, {513, line, 200, 61, true}},
        {"one column past the seed's", 500, {{514, 200}}, none},
        {"moved left against the frame's right edge",
         1030,
         {{740, 300}},
         {740, line, 300, 61, true}},
        {"a far panel first in the row, then the tooltip",
         500,
         {{0, 130}, {450, 200}},
         {450, line, 200, 61, true}},
    };
    for (const auto& c : cases) {
        Canvas canvas(1040, 840, 128);
        for (const auto& [left, width] : c.panels) canvas.panel(left, line, width, 60);
        EXPECT_EQ(detect_tooltip(canvas.frame, c.px, py), c.want) << c.name;
    }
}

}  // namespace
}  // namespace pellora::scan
