#include "support/game_scene.hpp"

#include <algorithm>

namespace pellora::test {
namespace {

constexpr int margin = 40;

// The row 13 px above the pointer holds a panel's top line; a narrow tooltip's name
// is centred on the row 22 px above it, between the band's rows 36 and 8 above it.
constexpr int panel_dx = 1, panel_dy = -13;
constexpr int panel_padding_x = 12, panel_padding_y = 12, panel_min_height = 44;
constexpr int narrow_dx = 4, narrow_top_dy = -37, narrow_text_mid_dy = -22;
constexpr int narrow_padding_x = 8, narrow_padding_bottom = 4, narrow_min_height = 33;

}  // namespace

GameScreen flat_screen(int width, int height, int cell, const std::vector<std::string>& names) {
    GameScreen screen;
    const int cols = std::max(1, (width - margin) / cell);
    const int rows = std::max(1, (height - margin) / cell);
    const int left = width - cols * cell;
    for (int i = 0; i < cols * rows && i < static_cast<int>(names.size()); ++i) {
        const Box box{left + (i % cols) * cell, (i / cols) * cell, cell, cell};
        screen.items.push_back({box, names[static_cast<std::size_t>(i)], i % 3 == 0});
    }
    auto& out = screen.boxes;
    out.push_back({{0, 0, width, height}, stash_ground});
    for (std::size_t i = 0; i < screen.items.size(); ++i) {
        const auto [x, y, w, h] = screen.items[i].box;
        out.push_back({{x, y, w, h}, {96, 98, 94}});
        out.push_back({{x + 1, y + 1, w - 2, h - 2}, {62, 64, 60}});
        if (!screen.items[i].bright_icon) {
            const int shade = 110 + static_cast<int>((i * 37) % 80);
            out.push_back(
                {{x + w / 5, y + h / 4, w * 3 / 5, h / 2}, Rgb{shade, shade - 8, shade - 20}});
            continue;
        }
        // A light item with a dark strap across it and a darker part at one end.
        const int shade = 200 + static_cast<int>((i * 23) % 40);
        out.push_back(
            {{x + w / 8, y + h / 6, w * 3 / 4, h * 2 / 3}, Rgb{shade, shade - 6, shade - 14}});
        out.push_back({{x + w / 8, y + h / 2 - h / 16, w * 3 / 4, h / 8}, Rgb{30, 31, 30}});
        out.push_back(
            {{x + w * 5 / 8, y + h / 4, w / 6, h / 6}, Rgb{shade - 90, shade - 96, shade - 100}});
    }
    return screen;
}

GameScreen game_screen(Backdrop backdrop, int width, int height, int cell,
                       const std::vector<std::string>& names, const ShortNames& shorts) {
    return backdrop == Backdrop::busy ? busy_screen(width, height, cell, names, shorts)
                                      : flat_screen(width, height, cell, names);
}

std::optional<Backdrop> backdrop_named(const std::string& name) {
    if (name == "flat") return Backdrop::flat;
    if (name == "busy") return Backdrop::busy;
    return std::nullopt;
}

std::optional<NameBox> name_box_named(const std::string& name) {
    if (name == "dark") return NameBox::dark;
    if (name == "light") return NameBox::light;
    if (name == "alternate") return NameBox::alternate;
    return std::nullopt;
}

bool light_box_for(NameBox kind, std::size_t item_index) {
    return kind == NameBox::light || (kind == NameBox::alternate && item_index % 2 == 1);
}

bool narrow_tooltip(int text_w) {
    return text_w + 2 * panel_padding_x < panel_min_width;
}

TooltipLayout layout_tooltip(int screen_w, int screen_h, int px, int py, int text_w, int text_h) {
    TooltipLayout t;
    const int panel_w = text_w + 2 * panel_padding_x;
    int text_dx = 0, text_dy = 0;
    if (!narrow_tooltip(text_w)) {
        const int h = std::max(panel_min_height, text_h + 2 * panel_padding_y);
        t.panel = {px + panel_dx, py + panel_dy, panel_w, h};
        text_dx = panel_padding_x;
        text_dy = (h - text_h) / 2;
    } else {
        t.narrow = true;
        const int top = py + narrow_top_dy;
        const int text_top = py + narrow_text_mid_dy - text_h / 2;
        const int h = std::max(narrow_min_height, text_top + text_h + narrow_padding_bottom - top);
        t.panel = {px + narrow_dx, top, text_w + 2 * narrow_padding_x, h};
        text_dx = narrow_padding_x;
        text_dy = text_top - top;
    }
    t.panel.x = std::clamp(t.panel.x, 0, std::max(0, screen_w - t.panel.w));
    t.panel.y = std::clamp(t.panel.y, 0, std::max(0, screen_h - t.panel.h));
    t.text_x = t.panel.x + text_dx;
    t.text_y = t.panel.y + text_dy;
    return t;
}

}  // namespace pellora::test
