#pragma once
// The game's pixels through cairo and Pango, for the X11 fixture game and for tests
// that need them without a display: the stash and the item tooltip where
// support/game_scene.hpp puts them, the name in DejaVu Sans at an absolute pixel
// size, antialiased as the game draws its text.
#include <cairo.h>

#include <string>
#include <vector>

#include "support/game_scene.hpp"

namespace pellora::test {

struct TooltipStyle {
    int font_px = 14;
    bool bold = true;
    bool light_box = false;  // a name too short for a panel gets the light grey box
};

// The backdrop: its boxes, then its labels.
void paint_screen(cairo_t* cr, const GameScreen& screen);

// Paints the tooltip of `name` for the pointer at (px, py) on a `surface_width` x
// `surface_height` surface and returns where it went.
TooltipLayout paint_tooltip(cairo_t* cr, int surface_width, int surface_height, int px, int py,
                            const TooltipStyle& style, const std::string& name);

// The name's line box alone on its tooltip's fill, pixel for pixel as paint_tooltip
// draws it, as a 24-bit BMP file: the Win32 fixture game draws these, so that the
// Windows build reads the same pixels as the Linux one. False when it cannot write.
bool write_name_image(const std::string& path, const TooltipStyle& style, const std::string& name);

// The whole backdrop as paint_screen draws it, as a 24-bit BMP file, for the Win32
// fixture game likewise.
bool write_screen_image(const std::string& path, const GameScreen& screen, int width, int height);

}  // namespace pellora::test
