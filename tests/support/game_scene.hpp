#pragma once
// What the game draws, as plain filled boxes, so that the X11 fixture game (cairo),
// the Win32 fixture game (GDI) and the accuracy harness put the same pixels in the
// same places. It stands for the game's stash screen and its item tooltip:
//
// - The stash: a grid of cells a little lighter than the tooltip's darkness limit
//   reaching the screen's top and right edges, the dark ground left of and below
//   it, and in each cell an item icon; every third icon is a bright, detailed one
//   (weapons and containers are drawn light in the game).
// - The tooltip, where the recognition expects it (13 px right of and 13 px above
//   the pointer lies on the tooltip's bright top line; a name too short for a
//   panel sits in the band 8 px right of the pointer, 36 to 8 px above it):
//   * a panel 120 px wide or more: a dark panel from 1 px right of the pointer,
//     its thin bright top line on the row 13 px above the pointer, the name
//     12 px in from its left and centred in its height;
//   * a narrower one: a small dark box above and right of the pointer, its top
//     line on the row 37 px above the pointer and the name's line centred on the
//     row 22 px above it, from 12 px right of the pointer.
//   Near the screen's right, top and bottom edges the game moves the tooltip
//   inside the screen, text and all.
#include <string>
#include <vector>

namespace pellora::test {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    bool contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
    bool operator==(const Box&) const = default;
};

struct FilledBox {
    Box box;
    Rgb colour;
};

inline constexpr Rgb stash_ground{26, 28, 27};
inline constexpr Rgb panel_colour{14, 15, 14};
inline constexpr Rgb top_line_colour{196, 198, 184};
inline constexpr Rgb text_colour{226, 224, 210};

// Below this width the game's tooltip is no panel the recognition accepts.
inline constexpr int panel_min_width = 120;

struct StashCell {
    Box box;
    std::string name;
    bool bright_icon = false;
};

// As many cells as fit a `width` x `height` screen from its top-right corner, leaving
// at least 40 px of ground on the left and at the bottom, one per name in order.
std::vector<StashCell> stash_cells(int width, int height, int cell,
                                   const std::vector<std::string>& names);

// The stash in painting order: the ground, then each cell and its icon.
std::vector<FilledBox> stash_boxes(int width, int height, const std::vector<StashCell>& cells);

struct TooltipLayout {
    Box panel;       // the dark panel; its first row is the bright top line
    int text_x = 0;  // where the name's line box starts (its top-left corner)
    int text_y = 0;
    bool narrow = false;  // drawn in the band beside the pointer, not as a panel
};

// Where the game draws the tooltip of a name whose line box is text_w x text_h, for
// the pointer at (px, py) on a `screen_w` x `screen_h` screen.
TooltipLayout layout_tooltip(int screen_w, int screen_h, int px, int py, int text_w, int text_h);

}  // namespace pellora::test
