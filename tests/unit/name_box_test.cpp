// The small box of a name too short for a panel, found inside the strip beside the
// cursor whether the game fills it dark or light grey.
#include "scan/name_box.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "scan/detect.hpp"
#include "support/frame_canvas.hpp"

namespace pellora::scan {
namespace {

using test::Canvas;

// The strip beside a cursor at (600, 400): 8 px right of it, rows 36 to 9 above it.
constexpr Rect strip{608, 364, 420, 28};
constexpr int seed_column = 613;

struct Fill {
    std::uint8_t b, g, r;
};
constexpr Fill dark_box{14, 15, 14};
constexpr Fill light_box{90, 89, 82};  // R 82 G 89 B 90: luma 87

// A stash of dark items, grid lines and bright labels around the strip.
Canvas busy_stash() {
    Canvas c(1040, 840, 30);
    for (int x = 0; x < 1040; x += 63) {
        c.fill(x + 1, 0, 62, 840, 26 + x % 14, 28 + x % 14, 24 + x % 14);
        c.fill(x + 40, 367, 20, 8, 200);  // a label
    }
    for (int x = 0; x < 1040; x += 63) c.fill(x, 0, 1, 840, 72);
    return c;
}

// The game's small box beside the cursor, its top line above the strip, and text.
void name_box(Canvas& c, int x, int w, Fill fill, int y = 363, int h = 33) {
    c.fill(x, y, w, h, fill.b, fill.g, fill.r);
    c.fill(x, y, w, 1, 196);
    for (int tx = x + 8; tx + 4 < x + w - 8; tx += 7) c.fill(tx, y + 9, 3, 12, 226);
}

TEST(NameBox, TheBoxUnderTheSeedsColumnWhateverItsFill) {
    struct Case {
        const char* name;
        std::function<void(Canvas&)> paint;
        std::optional<Rect> want;
    };
    const Case cases[] = {
        {"dark", [](Canvas& c) { name_box(c, 604, 80, dark_box); }, Rect{608, 364, 76, 28}},
        {"light grey", [](Canvas& c) { name_box(c, 604, 80, light_box); }, Rect{608, 364, 76, 28}},
        {"moved to the screen's top: the strip's first row is its top line",
         [](Canvas& c) { name_box(c, 604, 80, light_box, 364); }, Rect{608, 364, 76, 28}},
        {"no text in it", [](Canvas& c) { c.fill(604, 363, 80, 33, 90, 89, 82); }, std::nullopt},
        {"a fill too bright for text to stand out",
         [](Canvas& c) {
             name_box(c, 604, 80, {180, 180, 180});
         },
         std::nullopt},
        {"not under the seed's column", [](Canvas& c) { name_box(c, 640, 80, light_box); },
         std::nullopt},
        {"a cell the strip only passes into: its sides end within the strip",
         [](Canvas& c) {
             c.fill(604, 300, 80, 80, 90, 89, 82);
             c.fill(630, 370, 20, 6, 230);
         },
         std::nullopt},
        {"nothing but the stash", [](Canvas&) {}, std::nullopt},
    };
    for (const auto& t : cases) {
        Canvas c = busy_stash();
        t.paint(c);
        EXPECT_EQ(name_box_in_strip(c.frame, strip, seed_column), t.want) << t.name;
    }
}

TEST(NameBox, TheSmallBoxBesideTheCursorIsTheTooltipNotAStashItemOfTheRowScan) {
    // A two-cell item under the cursor: a grid line over its dark fill, 125 px wide,
    // which the row scan takes for a panel.
    const auto with_item = [] {
        Canvas c = busy_stash();
        c.fill(560, 380, 125, 1, 72);
        c.fill(560, 381, 125, 100, 40, 42, 38);
        return c;
    };
    Canvas item_only = with_item();
    EXPECT_EQ(detect_tooltip(item_only.frame, 600, 400), (TooltipRegion{560, 380, 125, 102, true}));

    for (const Fill fill : {dark_box, light_box}) {
        Canvas c = with_item();
        name_box(c, 604, 80, fill);
        EXPECT_EQ(detect_tooltip(c.frame, 600, 400), (TooltipRegion{608, 364, 76, 28, false}));
    }
}

}  // namespace
}  // namespace pellora::scan
