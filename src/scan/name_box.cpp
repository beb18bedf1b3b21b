#include "scan/name_box.hpp"

#include <algorithm>

#include "scan/capture.hpp"
#include "scan/fill.hpp"

namespace pellora::scan {
namespace {

constexpr std::int32_t min_box_width = 16;
constexpr int max_fill_luma = 150;  // a fill the text can stand out from
constexpr int text_over_fill = 60;  // how much brighter than the fill a glyph is
constexpr int min_text_pixels = 8;  // a glyph's worth
// Rows of the strip that run through a box above its text: its first, or the next
// where the game moved the box to the screen's top and the first is its top line.
constexpr std::int32_t probe_rows = 2;

struct Run {
    std::int32_t left, right;
};

// The run of one fill along `row` through `column`.
Run run_through(const ScreenFrame& frame, const Rect& strip, std::int32_t column,
                std::int32_t row) {
    Run run{column, column};
    while (run.left > strip.x && same_fill(frame, run.left - 1, row, column, row)) --run.left;
    while (run.right + 1 < strip.x + strip.width &&
           same_fill(frame, run.right + 1, row, column, row))
        ++run.right;
    return run;
}

// A column of the box's padding shows its fill all the way down the strip; a cell or
// a panel the strip only passes into does not, nor does stash beside the box that
// happens to share its colour in one row.
bool fill_column(const ScreenFrame& frame, const Rect& strip, std::int32_t x, std::int32_t row,
                 std::int32_t column) {
    for (std::int32_t y = row; y < strip.y + strip.height; ++y) {
        if (!same_fill(frame, x, y, column, row)) return false;
    }
    return true;
}

// The run's outermost fill columns, where the box's padding lies; nothing without two.
std::optional<Run> box_between_fill_columns(const ScreenFrame& frame, const Rect& strip,
                                            const Run& run, std::int32_t row, std::int32_t column) {
    Run box = run;
    while (box.left < box.right && !fill_column(frame, strip, box.left, row, column)) ++box.left;
    while (box.right > box.left && !fill_column(frame, strip, box.right, row, column)) --box.right;
    if (box.left == box.right) return std::nullopt;
    return box;
}

// Glyph pixels in the run's columns below `row`.
int text_pixels(const ScreenFrame& frame, const Rect& strip, std::int32_t row, const Run& run,
                int fill) {
    int count = 0;
    for (std::int32_t y = row + 1; y < strip.y + strip.height; ++y) {
        for (std::int32_t x = run.left; x <= run.right; ++x) {
            count += luma_at(frame, x, y).value_or(0) >= fill + text_over_fill;
        }
    }
    return count;
}

}  // namespace

std::optional<Rect> name_box_in_strip(const ScreenFrame& frame, const Rect& strip,
                                      std::int32_t column) {
    if (column < strip.x || column >= strip.x + strip.width) return std::nullopt;
    for (std::int32_t row = strip.y; row < strip.y + std::min(probe_rows, strip.height); ++row) {
        const int fill = luma_at(frame, column, row).value_or(255);
        if (fill > max_fill_luma) continue;
        const auto box = box_between_fill_columns(
            frame, strip, run_through(frame, strip, column, row), row, column);
        if (!box || box->right - box->left + 1 < min_box_width) continue;
        if (text_pixels(frame, strip, row, *box, fill) < min_text_pixels) continue;
        return Rect{box->left, strip.y, box->right - box->left + 1, strip.height};
    }
    return std::nullopt;
}

}  // namespace pellora::scan
