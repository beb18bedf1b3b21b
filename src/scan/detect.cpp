#include "scan/detect.hpp"

#include <algorithm>
#include <array>

#include "scan/capture.hpp"
#include "scan/fill.hpp"
#include "scan/name_box.hpp"

namespace pellora::scan {
namespace {

constexpr std::int32_t seed_dx = 13;
constexpr std::int32_t seed_dy = -13;
constexpr std::int32_t seed_max_distance = 8;
constexpr std::int32_t row_band = 60;
constexpr std::int32_t run_trigger = 120;
constexpr std::int32_t walk_limit = 701;
constexpr std::int32_t min_width_span = 119, max_width_span = 899;   // right - left
constexpr std::int32_t min_height_span = 39, max_height_span = 699;  // bottom - top
constexpr std::int32_t interior_step = 4;
constexpr std::int32_t interior_inset = 2;
constexpr std::uint64_t interior_max_mean = 59;
constexpr std::int32_t strip_width = 420, strip_height = 28;
constexpr std::int32_t strip_dx = 8, strip_dy = -36;
constexpr std::int32_t beside_text_inset = 3;
constexpr std::int32_t padding_inset = 1;  // a column of the panel's padding, in from its ends
constexpr std::size_t max_tried_lines = 64;

bool is_dark(const ScreenFrame& frame, std::int32_t x, std::int32_t y) {
    const auto v = luma_at(frame, x, y);
    return v && *v < bright_threshold;
}

// One vertical step of the walk is allowed onto an edge pixel or a dark pixel.
bool walkable(const ScreenFrame& frame, std::int32_t x, std::int32_t y) {
    return is_edge_pixel(frame, x, y) || is_dark(frame, x, y);
}

bool interior_is_dark(const ScreenFrame& frame, std::int32_t left, std::int32_t top,
                      std::int32_t right, std::int32_t bottom) {
    std::uint64_t sum = 0;
    std::uint64_t count = 0;
    for (std::int32_t y = top + interior_inset; y < bottom - 1; y += interior_step) {
        for (std::int32_t x = left + interior_inset; x < right - 1; x += interior_step) {
            sum += luma_at(frame, x, y).value_or(0);
            ++count;
        }
    }
    return count != 0 && sum / count <= interior_max_mean;
}

TooltipRegion fallback_strip(const ScreenFrame& frame, std::int32_t px, std::int32_t py) {
    const auto fw = static_cast<std::int64_t>(frame.width);
    const auto fh = static_cast<std::int64_t>(frame.height);
    const std::int64_t sx = std::int64_t{px} + strip_dx;
    const std::int64_t sy = std::int64_t{py} + strip_dy;
    TooltipRegion r;
    r.x = static_cast<std::int32_t>(
        sx < 0 ? 0 : std::min(sx, std::max<std::int64_t>(fw - strip_width, 0)));
    r.y = static_cast<std::int32_t>(
        sy < 0 ? 0 : std::min(sy, std::max<std::int64_t>(fh - strip_height, 0)));
    r.width = static_cast<std::int32_t>(std::min<std::int64_t>(fw, strip_width));
    r.height = static_cast<std::int32_t>(std::min<std::int64_t>(fh, strip_height));
    r.found = false;
    return r;
}

TooltipRegion found_region(const Rect& box) {
    return {box.x, box.y, box.width, box.height, true};
}

// Which of the frame's side borders are the screen's edges, where the game moves a
// tooltip to end; elsewhere a border only cuts off what the grab did not take.
struct ScreenEdges {
    bool left = false, right = false;
};

// The bright line through an edge pixel, as far as its edge pixels reach along the
// panel: the row beside the line on the panel's side (the dark one) stays in the
// panel's fill. (fill_x, y + side) is a pixel of that fill; side 0: the line lies
// inside a panel (one fill on both sides) or is dark on neither side. Dark of two
// colours on both sides is a top line over the screen's dark: the game draws the
// panel below its top line. An end is the panel's own unless the grab cut the line
// off there.
struct TopLine {
    std::int32_t left, right, y;
    std::int32_t side = 0, fill_x = 0;
    bool left_end = true, right_end = true;
    bool operator==(const TopLine& o) const {
        return left == o.left && right == o.right && y == o.y;
    }
};

TopLine top_line_through(const ScreenFrame& frame, std::int32_t x0, std::int32_t y0,
                         ScreenEdges edges) {
    const bool below = is_dark(frame, x0, y0 + 1), above = is_dark(frame, x0, y0 - 1);
    const std::int32_t side =
        below ? (above && same_fill(frame, x0, y0 - 1, x0, y0 + 1) ? 0 : 1) : (above ? -1 : 0);
    const auto along = [&](std::int32_t x) {
        return is_edge_pixel(frame, x, y0) &&
               (side == 0 || same_fill(frame, x, y0 + side, x0, y0 + side));
    };
    std::int32_t left = x0;
    while (along(left - 1)) --left;
    std::int32_t right = x0;
    while (along(right + 1)) ++right;
    const bool at_right_border = right + 1 >= static_cast<std::int64_t>(frame.width);
    return {left, right, y0, side, x0, left > 0 || edges.left, !at_right_border || edges.right};
}

// The walk leaves a row only while the row lies in the panel: its padding columns
// show the panel's fill (or, for a line with no dark side, the fill its first step
// met). So it may step once past the panel, onto the row beyond it, but never on
// into the dark around it, nor off the line away from the panel's side. A line the
// grab cut off may belong to a panel going on beyond it, text and all: only the
// panel's own ends have a padding column.
std::int32_t walk_vertically(const ScreenFrame& frame, const TopLine& line, std::int32_t x,
                             std::int32_t dir) {
    const std::int32_t start = line.y;
    if (line.side != 0 && dir != line.side) return start;
    std::array<std::int32_t, 2> pads{};
    std::size_t pad_count = 0;
    if (line.left_end) pads[pad_count++] = line.left + padding_inset;
    if (line.right_end) pads[pad_count++] = line.right - padding_inset;
    const std::int32_t fill_x = line.side != 0 ? line.fill_x : pads[0];
    const std::int32_t fill_y = start + (line.side != 0 ? line.side : dir);
    const auto in_fill = [&](std::int32_t y) {
        return std::all_of(pads.begin(), pads.begin() + pad_count, [&](std::int32_t column) {
            return same_fill(frame, column, y, fill_x, fill_y);
        });
    };
    std::int32_t y = start;
    for (std::int32_t steps = 0; steps < walk_limit && walkable(frame, x, y + dir); ++steps) {
        if (y != start && !in_fill(y)) break;
        y += dir;
    }
    return y;
}

// The panel under `line` as the vertical walk along `column` sees it, if it
// passes the size and darkness checks.
std::optional<Rect> box_under(const ScreenFrame& frame, const TopLine& line, std::int32_t column) {
    const std::int32_t width_span = line.right - line.left;
    if (width_span < min_width_span || width_span > max_width_span) return std::nullopt;
    const std::int32_t top = walk_vertically(frame, line, column, -1);
    const std::int32_t bottom = walk_vertically(frame, line, column, +1);
    const std::int32_t height_span = bottom - top;
    if (height_span < min_height_span || height_span > max_height_span) return std::nullopt;
    if (!interior_is_dark(frame, line.left, top, line.right, bottom)) return std::nullopt;
    return Rect{line.left, top, width_span + 1, height_span + 1};
}

std::int32_t middle(const TopLine& line) {
    return (line.left + line.right) / 2;
}

// A walk down the middle column stops on the solid stroke of a glyph that
// crosses it, and the panel then looks too short. A rejected line is walked
// again where text is least likely: its padding near both ends first, then
// across it. Only lines the middle walk rejected get here, so every panel the
// middle walk finds stays exactly as it is. The seed points at the tooltip, so
// its line is walked beside the text at once; a line of the row scan only after
// every other try, since the grid and the icons around the tooltip draw lines too.
std::optional<Rect> box_beside_text(const ScreenFrame& frame, const TopLine& line) {
    const std::int32_t width = line.right - line.left;
    if (width < min_width_span || width > max_width_span) return std::nullopt;
    const std::int32_t columns[] = {
        line.left + beside_text_inset, line.right - beside_text_inset, line.left + width / 8,
        line.left + width * 7 / 8,     line.left + width / 4,          line.left + width * 3 / 4,
        line.left + width * 3 / 8,     line.left + width * 5 / 8,
    };
    for (const std::int32_t column : columns) {
        if (auto box = box_under(frame, line, column)) return box;
    }
    return std::nullopt;
}

// Lines already tried, each once, in the order they were tried.
class TriedLines {
  public:
    void add(const TopLine& line) {
        if (count_ == lines_.size() || contains(line)) return;
        lines_[count_++] = line;
    }
    bool contains(const TopLine& line) const { return std::find(begin(), end(), line) != end(); }
    const TopLine* begin() const { return lines_.data(); }
    const TopLine* end() const { return lines_.data() + count_; }

  private:
    std::array<TopLine, max_tried_lines> lines_{};
    std::size_t count_ = 0;
};

}  // namespace

bool is_edge_pixel(const ScreenFrame& frame, std::int32_t x, std::int32_t y) {
    const auto centre = luma_at(frame, x, y);
    if (!centre || *centre < bright_threshold) return false;
    bool dark = false;
    bool bright = false;
    constexpr std::int32_t dx[] = {1, -1, 0, 0};
    constexpr std::int32_t dy[] = {0, 0, 1, -1};
    for (int i = 0; i < 4; ++i) {
        const auto v = luma_at(frame, std::int64_t{x} + dx[i], std::int64_t{y} + dy[i]);
        if (!v) continue;
        (*v < bright_threshold ? dark : bright) = true;
    }
    return dark && bright;
}

std::optional<Rect> find_tooltip_box(const ScreenFrame& frame, std::int32_t x0, std::int32_t y0) {
    const TopLine line = top_line_through(frame, x0, y0, {});
    return box_under(frame, line, middle(line));
}

TooltipRegion detect_tooltip(const ScreenFrame& frame, std::int32_t px, std::int32_t py) {
    // The grab reaches half its width either side of the cursor unless a screen edge
    // comes first.
    const ScreenEdges edges{std::int64_t{px} < capture_half_width,
                            std::int64_t{frame.width} - px < capture_half_width};
    // A line found again gives what it gave before: each is walked once.
    TriedLines seed_lines;  // walked in the middle and beside the text
    TriedLines rejected;    // row-scan lines the middle walk rejected
    const auto try_seed_line = [&](std::int32_t x, std::int32_t y) -> std::optional<Rect> {
        const TopLine line = top_line_through(frame, x, y, edges);
        if (seed_lines.contains(line)) return std::nullopt;
        seed_lines.add(line);
        if (auto box = box_under(frame, line, middle(line))) return box;
        return box_beside_text(frame, line);
    };
    const std::int64_t sx = std::int64_t{px} + seed_dx;
    const std::int64_t sy = std::int64_t{py} + seed_dy;
    // The game draws its tooltip beside the cursor and only moves it to stay on the
    // screen, so a panel of the row scan spans the cursor's or the seed's column;
    // one further off is something else on the screen (a slot, a run of cells).
    const auto near_cursor = [&](const TopLine& line) {
        const auto spans = [&](std::int64_t column) {
            return line.left <= column && column <= line.right;
        };
        return spans(px) || spans(sx);
    };
    const auto try_line = [&](std::int32_t x, std::int32_t y) -> std::optional<Rect> {
        const TopLine line = top_line_through(frame, x, y, edges);
        if (seed_lines.contains(line) || !near_cursor(line)) return std::nullopt;
        auto box = box_under(frame, line, middle(line));
        if (!box) rejected.add(line);
        return box;
    };

    for (std::int32_t d = 0; d <= seed_max_distance; ++d) {
        const std::int64_t points[4][2] = {{sx + d, sy}, {sx - d, sy}, {sx, sy + d}, {sx, sy - d}};
        for (const auto& p : points) {
            // Points outside the frame are not edge pixels; this also keeps them in int32.
            if (!luma_at(frame, p[0], p[1])) continue;
            const auto x = static_cast<std::int32_t>(p[0]);
            const auto y = static_cast<std::int32_t>(p[1]);
            if (!is_edge_pixel(frame, x, y)) continue;
            if (auto box = try_seed_line(x, y)) return found_region(*box);
        }
    }

    // The small box of a name too short for a panel, under the seed's column (moved
    // inside the screen with the tooltip), is the tooltip: the row scan would take a
    // stash item's dark cells under a grid line for a panel.
    TooltipRegion strip = fallback_strip(frame, px, py);
    const auto box_column = std::clamp<std::int64_t>(sx, 0, std::int64_t{frame.width} - 1);
    const auto name_box = name_box_in_strip(frame, {strip.x, strip.y, strip.width, strip.height},
                                            static_cast<std::int32_t>(box_column));
    if (name_box) {
        strip.x = name_box->x;
        strip.width = name_box->width;
        if (name_box->width <= min_width_span) return strip;
    }

    const std::int64_t first_row = std::max<std::int64_t>(std::int64_t{py} - row_band, 0);
    const std::int64_t last_row =
        std::min<std::int64_t>(std::int64_t{py} + row_band, std::int64_t{frame.height} - 1);
    const auto width = static_cast<std::int32_t>(frame.width);
    for (std::int64_t row64 = first_row; row64 <= last_row; ++row64) {
        const auto row = static_cast<std::int32_t>(row64);
        std::int32_t run_start = -1;
        for (std::int32_t x = 0; x < width; ++x) {
            if (!is_edge_pixel(frame, x, row)) {
                run_start = -1;
                continue;
            }
            if (run_start < 0) run_start = x;
            if (x - run_start + 1 >= run_trigger) {
                if (auto box = try_line(x, row)) return found_region(*box);
                run_start = -1;
            }
        }
    }

    for (const TopLine& line : rejected) {
        if (auto box = box_beside_text(frame, line)) return found_region(*box);
    }
    return strip;
}

}  // namespace pellora::scan
