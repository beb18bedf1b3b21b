#pragma once
// What the game draws, as plain boxes and text, so that the X11 fixture game
// (cairo), the Win32 fixture game and the accuracy harness put the same pixels in
// the same places. It stands for the game's inventory screen and its item tooltip.
//
// Two backdrops (both reach the screen's top and right edges, where the game moves
// its tooltip inside the screen):
// - flat: a stash of plain cells a little lighter than the tooltip's darkness limit
//   on a dark ground, in each cell one item icon, every third a bright one.
// - busy (game_screen_busy.cpp): the character screen and stash as a real
//   1920 x 1080 screenshot of the game measures: the stash on a 63-px pitch between
//   1-px grid lines of luma 64-88; an empty cell a fine hatch alternating pixel by
//   pixel between luma about 57 and 64 (bright by the detection's threshold, barely);
//   items over one or more cells, their icons mostly dark with bright highlights,
//   each with its short name in its top-right corner (luma about 200, 10 px high:
//   real words, often another item's short name); left of the stash, within 520 px
//   of it, the equipment slots: dark boxes 96-130 px wide with 1-px bright borders
//   and a title above each.
//
// The tooltip, where the recognition expects it (13 px right of and 13 px above the
// pointer lies on the tooltip's bright top line; a name too short for a panel sits in
// the band 8 px right of the pointer, 36 to 8 px above it):
// - a panel 120 px wide or more: a dark panel from 1 px right of the pointer, its thin
//   bright top line on the row 13 px above the pointer, the name 12 px in from its left
//   and centred in its height;
// - a narrower one: a small box above and right of the pointer, dark or the light grey
//   the game fills its hover tooltip with (R 82 G 89 B 90, luma 87), its top line on
//   the row 37 px above the pointer and the name's line centred on the row 22 px above
//   it, from 12 px right of the pointer.
// Near the screen's right, top and bottom edges the game moves the tooltip inside the
// screen, text and all.
#include <cstddef>
#include <map>
#include <optional>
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

// A box of one colour, or with `hatch` a fine checkerboard of the two.
struct FilledBox {
    Box box;
    Rgb colour;
    std::optional<Rgb> hatch = std::nullopt;
};

// Text of the stash's labels and titles, its line box's top-right corner at
// (right, top), cut off left of `left` as the game cuts a long short name at its
// cell's edge.
struct Label {
    int right = 0, top = 0;
    std::string text;
    int left = 0;
};

inline constexpr Rgb stash_ground{26, 28, 27};
inline constexpr Rgb panel_colour{14, 15, 14};
inline constexpr Rgb light_box_colour{82, 89, 90};
inline constexpr Rgb top_line_colour{196, 198, 184};
inline constexpr Rgb text_colour{226, 224, 210};
inline constexpr Rgb label_colour{204, 202, 194};
inline constexpr int label_px = 12;  // DejaVu Sans: capitals and digits about 9-10 px high

// Below this width the game's tooltip is no panel the recognition accepts.
inline constexpr int panel_min_width = 120;

enum class Backdrop { flat, busy };

// Something the pointer can rest on, and the name its tooltip shows.
struct StashCell {
    Box box;
    std::string name;
    bool bright_icon = false;
};

struct GameScreen {
    std::vector<StashCell> items;
    std::vector<FilledBox> boxes;  // painted in order
    std::vector<Label> labels;     // painted over the boxes
};

// Item name -> the short name its stash cell shows.
using ShortNames = std::map<std::string, std::string>;

// The screen for `names`, one item each in order as long as they fit, on a `width` x
// `height` screen with stash cells `cell` px apart. `shorts` gives the labels (busy).
GameScreen game_screen(Backdrop backdrop, int width, int height, int cell,
                       const std::vector<std::string>& names, const ShortNames& shorts = {});

GameScreen flat_screen(int width, int height, int cell, const std::vector<std::string>& names);
GameScreen busy_screen(int width, int height, int cell, const std::vector<std::string>& names,
                       const ShortNames& shorts);

std::optional<Backdrop> backdrop_named(const std::string& name);

struct TooltipLayout {
    Box panel;       // the panel or small box; its first row is the bright top line
    int text_x = 0;  // where the name's line box starts (its top-left corner)
    int text_y = 0;
    bool narrow = false;  // drawn in the band beside the pointer, not as a panel
};

// A name whose line box is `text_w` wide gets the small box, not a panel.
bool narrow_tooltip(int text_w);

// Where the game draws the tooltip of a name whose line box is text_w x text_h, for
// the pointer at (px, py) on a `screen_w` x `screen_h` screen.
TooltipLayout layout_tooltip(int screen_w, int screen_h, int px, int py, int text_w, int text_h);

// Which items' small boxes are light grey: none, all, or every other one.
enum class NameBox { dark, light, alternate };
std::optional<NameBox> name_box_named(const std::string& name);
bool light_box_for(NameBox kind, std::size_t item_index);

// The fill of a tooltip: a panel is always dark; a small box dark or light.
inline Rgb tooltip_fill(bool narrow, bool light_box) {
    return narrow && light_box ? light_box_colour : panel_colour;
}

}  // namespace pellora::test
