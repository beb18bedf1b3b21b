#pragma once
// The game's item tooltip as the X11 fixture game paints it, for the game itself
// and for tests that need the same pixels without a display: a dark panel under
// a thin bright top line, the name in DejaVu Sans at an absolute pixel size.
#include <cairo.h>

#include <string>

namespace pellora::test {

struct TooltipStyle {
    int font_px = 14;
    bool bold = true;
};

struct PaintedPanel {
    int x = 0, y = 0, width = 0, height = 0;
};

// Paints the tooltip of `name` for a pointer at (px, py) on a `surface_width` x
// `surface_height` surface: the panel starts 1 px right of and 13 px above the
// pointer, moved left/up when it would leave the surface. Returns the panel.
PaintedPanel paint_tooltip(cairo_t* cr, int surface_width, int surface_height, int px, int py,
                           const TooltipStyle& style, const std::string& name);

}  // namespace pellora::test
