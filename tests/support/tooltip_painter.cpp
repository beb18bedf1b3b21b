#include "support/tooltip_painter.hpp"

#include <pango/pangocairo.h>

#include <cstdint>
#include <fstream>
#include <memory>

namespace pellora::test {
namespace {

struct GObjectUnref {
    void operator()(void* object) const { g_object_unref(object); }
};
struct FontFree {
    void operator()(PangoFontDescription* font) const { pango_font_description_free(font); }
};
struct SurfaceDestroy {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CairoDestroy {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

void set_colour(cairo_t* cr, Rgb c) {
    cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

void fill(cairo_t* cr, const Box& b, Rgb colour) {
    set_colour(cr, colour);
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    cairo_fill(cr);
}

// A checkerboard of the two colours, one pixel a square, in screen phase.
void fill_hatch(cairo_t* cr, const Box& b, Rgb even, Rgb odd) {
    const std::unique_ptr<cairo_surface_t, SurfaceDestroy> tile(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, 2, 2));
    {
        const std::unique_ptr<cairo_t, CairoDestroy> t(cairo_create(tile.get()));
        fill(t.get(), {0, 0, 2, 2}, even);
        fill(t.get(), {1, 0, 1, 1}, odd);
        fill(t.get(), {0, 1, 1, 1}, odd);
    }
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile.get());
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    cairo_set_source(cr, pattern);
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    cairo_fill(cr);
    cairo_pattern_destroy(pattern);
}

// The name laid out in the tooltip's font; `w` x `h` is its line box.
struct NameLayout {
    std::unique_ptr<PangoLayout, GObjectUnref> layout;
    int w = 0, h = 0;
};

NameLayout lay_out(cairo_t* cr, int font_px, bool bold, const std::string& name) {
    NameLayout out{std::unique_ptr<PangoLayout, GObjectUnref>(pango_cairo_create_layout(cr))};
    const std::unique_ptr<PangoFontDescription, FontFree> font(
        pango_font_description_from_string("DejaVu Sans"));
    pango_font_description_set_weight(font.get(), bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_absolute_size(font.get(), font_px * PANGO_SCALE);
    pango_layout_set_font_description(out.layout.get(), font.get());
    pango_layout_set_text(out.layout.get(), name.c_str(), -1);
    pango_layout_get_pixel_size(out.layout.get(), &out.w, &out.h);
    return out;
}

void show_text(cairo_t* cr, const NameLayout& text, int x, int y, Rgb colour) {
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
    set_colour(cr, colour);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, text.layout.get());
}

void put_le(std::ofstream& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xff));
}

// 24 bits per pixel, rows bottom-up and padded to 4 bytes: the form every BMP
// reader takes.
bool write_bmp(const std::string& path, cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int row = (w * 3 + 3) / 4 * 4;
    const auto pixels = static_cast<std::uint32_t>(row * h);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write("BM", 2);
    put_le(out, 54 + pixels, 4);
    put_le(out, 0, 4);
    put_le(out, 54, 4);
    put_le(out, 40, 4);
    put_le(out, static_cast<std::uint32_t>(w), 4);
    put_le(out, static_cast<std::uint32_t>(h), 4);
    put_le(out, 1, 2);
    put_le(out, 24, 2);
    for (int i = 0; i < 6; ++i) put_le(out, i == 1 ? pixels : 0, 4);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x)
            out.write(reinterpret_cast<const char*>(data + y * stride + x * 4), 3);
        for (int pad = w * 3; pad < row; ++pad) out.put(0);
    }
    return static_cast<bool>(out);
}

using Surface = std::unique_ptr<cairo_surface_t, SurfaceDestroy>;
using Context = std::unique_ptr<cairo_t, CairoDestroy>;

}  // namespace

void paint_screen(cairo_t* cr, const GameScreen& screen) {
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    for (const auto& [box, colour, hatch] : screen.boxes) {
        if (hatch)
            fill_hatch(cr, box, colour, *hatch);
        else
            fill(cr, box, colour);
    }
    for (const auto& label : screen.labels) {
        const NameLayout text = lay_out(cr, label_px, false, label.text);
        cairo_save(cr);
        cairo_rectangle(cr, label.left, label.top, label.right - label.left, text.h);
        cairo_clip(cr);
        show_text(cr, text, label.right - text.w, label.top, label_colour);
        cairo_restore(cr);
    }
    cairo_restore(cr);
}

TooltipLayout paint_tooltip(cairo_t* cr, int surface_width, int surface_height, int px, int py,
                            const TooltipStyle& style, const std::string& name) {
    const NameLayout text = lay_out(cr, style.font_px, style.bold, name);
    const TooltipLayout t = layout_tooltip(surface_width, surface_height, px, py, text.w, text.h);
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    fill(cr, t.panel, tooltip_fill(t.narrow, style.light_box));
    fill(cr, {t.panel.x, t.panel.y, t.panel.w, 1}, top_line_colour);
    show_text(cr, text, t.text_x, t.text_y, text_colour);
    cairo_restore(cr);
    return t;
}

bool write_name_image(const std::string& path, const TooltipStyle& style, const std::string& name) {
    const Surface probe(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1));
    const Context probe_cr(cairo_create(probe.get()));
    const NameLayout measured = lay_out(probe_cr.get(), style.font_px, style.bold, name);
    const int w = measured.w, h = measured.h;
    if (w <= 0 || h <= 0) return false;

    const Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h));
    const Context cr(cairo_create(surface.get()));
    fill(cr.get(), {0, 0, w, h}, tooltip_fill(narrow_tooltip(w), style.light_box));
    show_text(cr.get(), lay_out(cr.get(), style.font_px, style.bold, name), 0, 0, text_colour);
    return write_bmp(path, surface.get());
}

bool write_screen_image(const std::string& path, const GameScreen& screen, int width, int height) {
    const Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    const Context cr(cairo_create(surface.get()));
    paint_screen(cr.get(), screen);
    return write_bmp(path, surface.get());
}

}  // namespace pellora::test
