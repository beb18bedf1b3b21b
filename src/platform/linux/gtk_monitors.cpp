#include "platform/linux/gtk_monitors.hpp"

#include <gdk/gdk.h>

namespace pellora::platform::linux {

namespace {

Rect physical_rect(GdkMonitor* monitor) {
    GdkRectangle area{};
    gdk_monitor_get_geometry(monitor, &area);
    const int scale = gdk_monitor_get_scale_factor(monitor);
    return {area.x * scale, area.y * scale, area.width * scale, area.height * scale};
}

bool contains(const Rect& r, Point p) {
    // 64-bit sums: a monitor at the far edge of the int32 range must not wrap.
    return p.x >= r.x && p.y >= r.y && std::int64_t{p.x} < std::int64_t{r.x} + r.width &&
           std::int64_t{p.y} < std::int64_t{r.y} + r.height;
}

}  // namespace

std::optional<Rect> monitor_containing(Point physical) {
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return std::nullopt;
    const int count = gdk_display_get_n_monitors(display);
    for (int i = 0; i < count; ++i) {
        const Rect rect = physical_rect(gdk_display_get_monitor(display, i));
        if (contains(rect, physical)) return rect;
    }
    return std::nullopt;
}

std::optional<Rect> primary_monitor() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return std::nullopt;
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (!monitor) return std::nullopt;
    return physical_rect(monitor);
}

}  // namespace pellora::platform::linux
