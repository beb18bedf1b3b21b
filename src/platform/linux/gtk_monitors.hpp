#pragma once
// Monitor rectangles in physical pixels of the virtual desktop.
#include <optional>

#include "base/geometry.hpp"

namespace pellora::platform::linux {

std::optional<Rect> monitor_containing(Point physical);
std::optional<Rect> primary_monitor();

}  // namespace pellora::platform::linux
