#include "support/tooltip_painter.hpp"

#include <pango/pangocairo.h>

#include <algorithm>

namespace pellora::test {
namespace {

void rgb(cairo_t* cr, int r, int g, int b) {
    cairo_set_source_rgb(cr, r / 255.0, g / 255.0, b / 255.0);
}

}  // namespace

PaintedPanel paint_tooltip(cairo_t* cr, int surface_width, int surface_height, int px, int py,
                           const TooltipStyle& style, const std::string& name) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans");
    pango_font_description_set_weight(font, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_absolute_size(font, style.font_px * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, name.c_str(), -1);
    int tw = 0, th = 0;
    pango_layout_get_pixel_size(layout, &tw, &th);
    PaintedPanel panel;
    panel.width = tw + 24;
    panel.height = std::max(44, th + 24);
    panel.x = std::clamp(px + 1, 0, std::max(0, surface_width - panel.width));
    panel.y = std::clamp(py - 13, 0, std::max(0, surface_height - panel.height));
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    rgb(cr, 14, 15, 14);
    cairo_rectangle(cr, panel.x, panel.y, panel.width, panel.height);
    cairo_fill(cr);
    rgb(cr, 196, 198, 184);
    cairo_rectangle(cr, panel.x, panel.y, panel.width, 1);
    cairo_fill(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
    rgb(cr, 226, 224, 210);
    cairo_move_to(cr, panel.x + 12, panel.y + (panel.height - th) / 2);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    pango_font_description_free(font);
    g_object_unref(layout);
    return panel;
}

}  // namespace pellora::test
