#pragma once
// The screen as a scan sees it; each platform implements it (src/platform).
#include <optional>

#include "base/geometry.hpp"
#include "scan/screen_frame.hpp"

namespace pellora::scan {

class Screen {
  public:
    virtual ~Screen() = default;
    virtual std::optional<Point> cursor_position() = 0;
    // Position and size of the whole virtual desktop.
    virtual Rect virtual_screen() = 0;
    // Grabs `area` (non-empty, inside the virtual desktop) as B,G,R,X pixels.
    virtual std::optional<scan::ScreenFrame> grab(const Rect& area) = 0;
};

}  // namespace pellora::scan
