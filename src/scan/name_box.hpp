#pragma once
// The small box a name too short for a panel sits in, beside the cursor where the
// strip is read. The game fills it with one flat colour, dark or light grey, the text
// brighter on it; read alone, the box keeps the neighbouring cells' labels out, and
// the threshold then falls between fill and text whichever the fill is.
#include <cstdint>
#include <optional>

#include "base/geometry.hpp"
#include "scan/screen_frame.hpp"

namespace pellora::scan {

// The columns of `strip` (frame coordinates) of the box whose fill spans `column`
// through every row of the strip, with text on it; with the strip's rows. Nothing
// when no such box is there. A box as wide as a panel may be a panel reaching into
// the strip.
std::optional<Rect> name_box_in_strip(const ScreenFrame& frame, const Rect& strip,
                                      std::int32_t column);

}  // namespace pellora::scan
