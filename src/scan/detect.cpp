#include "scan/detect.hpp"

#include <algorithm>

#include "scan/capture.hpp"

namespace pellora::flea {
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

bool is_dark(const ScreenFrame& frame, std::int32_t x, std::int32_t y) {
    const auto v = luma_at(frame, x, y);
    return v && *v < bright_threshold;
}

// One vertical step of the walk is allowed onto an edge pixel or a dark pixel.
bool walkable(const ScreenFrame& frame, std::int32_t x, std::int32_t y) {
    return is_edge_pixel(frame, x, y) || is_dark(frame, x, y);
}

std::int32_t walk_vertically(const ScreenFrame& frame, std::int32_t x, std::int32_t y,
                             std::int32_t dir) {
    for (std::int32_t steps = 0; steps < walk_limit && walkable(frame, x, y + dir); ++steps) {
        y += dir;
    }
    return y;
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
    std::int32_t left = x0;
    while (is_edge_pixel(frame, left - 1, y0)) --left;
    std::int32_t right = x0;
    while (is_edge_pixel(frame, right + 1, y0)) ++right;
    const std::int32_t mid = (left + right) / 2;
    const std::int32_t top = walk_vertically(frame, mid, y0, -1);
    const std::int32_t bottom = walk_vertically(frame, mid, y0, +1);

    const std::int32_t width_span = right - left;
    const std::int32_t height_span = bottom - top;
    if (width_span < min_width_span || width_span > max_width_span) return std::nullopt;
    if (height_span < min_height_span || height_span > max_height_span) return std::nullopt;
    if (!interior_is_dark(frame, left, top, right, bottom)) return std::nullopt;
    return Rect{left, top, width_span + 1, height_span + 1};
}

TooltipRegion detect_tooltip(const ScreenFrame& frame, std::int32_t px, std::int32_t py) {
    const std::int64_t sx = std::int64_t{px} + seed_dx;
    const std::int64_t sy = std::int64_t{py} + seed_dy;
    for (std::int32_t d = 0; d <= seed_max_distance; ++d) {
        const std::int64_t points[4][2] = {{sx + d, sy}, {sx - d, sy}, {sx, sy + d}, {sx, sy - d}};
        for (const auto& p : points) {
            // Points outside the frame are not edge pixels; this also keeps them in int32.
            if (!luma_at(frame, p[0], p[1])) continue;
            const auto x = static_cast<std::int32_t>(p[0]);
            const auto y = static_cast<std::int32_t>(p[1]);
            if (!is_edge_pixel(frame, x, y)) continue;
            if (auto box = find_tooltip_box(frame, x, y)) return found_region(*box);
        }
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
                if (auto box = find_tooltip_box(frame, x, row)) return found_region(*box);
                run_start = -1;
            }
        }
    }
    return fallback_strip(frame, px, py);
}

}  // namespace pellora::flea
