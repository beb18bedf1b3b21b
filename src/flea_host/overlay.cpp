#include "flea_host/overlay.hpp"

#include <algorithm>

#include "flea_host/flea_events.hpp"
#include "flea_host/overlay_placement.hpp"

namespace pellora::flea_host {
namespace {

constexpr std::string_view overlay_path = "overlay/flea";
constexpr std::string_view overlay = desktop::overlay_window_label;

std::string overlay_url(std::string_view origin) {
    std::string url(origin);
    if (url.empty() || url.back() != '/') url.push_back('/');
    url.append(overlay_path);
    return url;
}

}  // namespace

desktop::WindowOptions overlay_window_options(std::string_view page_origin) {
    desktop::WindowOptions o;
    o.label = std::string(overlay);
    o.url = overlay_url(page_origin);
    o.title = "Pellora flea tooltip";
    o.width = 380;
    o.height = 200;
    o.position = Point{-10000, -10000};
    o.visible = false;
    o.decorations = false;
    o.shadow = false;
    o.transparent = true;
    o.always_on_top = true;
    o.skip_taskbar = true;
    o.resizable = false;
    o.minimizable = false;
    o.maximizable = false;
    o.closable = false;
    o.focused = false;
    o.focusable = false;
    o.context_menu = false;
    return o;
}

Result<> Overlay::ensure() {
    return windows_.call_on_loop([this] { return ensure_on_loop(); });
}

Result<> Overlay::show_for_scan(Point cursor, const wire::FleaSettings& settings) {
    return windows_.call_on_loop(
        [this, placement = Placement{cursor, settings}] { return show_on_loop(placement); });
}

void Overlay::hide() {
    (void)events_.emit_state_to(overlay, event_hide, "null");
    // Nothing waits for the answer; the loop runs requests in order, so a
    // later placement still comes after this hide.
    windows_.run_on_loop([this] {
        if (windows_.has_window(overlay)) (void)windows_.hide(overlay);
    });
}

void Overlay::destroy() {
    windows_.call_on_loop([this] {
        placed_.reset();
        if (windows_.has_window(overlay)) (void)windows_.destroy_window(overlay);
    });
}

Result<> Overlay::resize(std::string_view calling_window, std::uint32_t width,
                         std::uint32_t height) {
    return windows_.call_on_loop([&]() -> Result<> {
        if (!windows_.has_window(overlay)) return {};
        if (calling_window != overlay) return fail("only the overlay may resize itself");
        const desktop::Size asked{
            static_cast<std::int32_t>(std::clamp<std::uint32_t>(width, 120, 1200)),
            static_cast<std::int32_t>(std::clamp<std::uint32_t>(height, 60, 1200))};
        const auto size = windows_.set_inner_size_logical(overlay, asked);
        if (!size) return fail(size.error());
        // A larger card near the monitor's edge would hang off it where it stands.
        if (placed_) return place_on_loop(*placed_, *size);
        return {};
    });
}

Result<> Overlay::set_interactive(bool interactive) {
    return windows_.call_on_loop([&]() -> Result<> {
        if (!windows_.has_window(overlay)) return {};
        return windows_.set_click_through(overlay, !interactive);
    });
}

Result<> Overlay::ensure_on_loop() {
    if (windows_.has_window(overlay)) return {};
    if (auto created = windows_.create_window(overlay_window_options(page_origin_)); !created)
        return created;
    return windows_.set_click_through(overlay, true);
}

Result<> Overlay::show_on_loop(const Placement& placement) {
    if (auto ensured = ensure_on_loop(); !ensured) return ensured;
    const auto size = windows_.inner_size_physical(overlay);
    if (!size) return fail("cannot read the overlay's size");
    if (auto placed = place_on_loop(placement, *size); !placed) return placed;
    if (auto shown = windows_.show_without_focus(overlay); !shown) return shown;
    return windows_.set_always_on_top(overlay, true);
}

Result<> Overlay::place_on_loop(const Placement& placement, desktop::Size size) {
    // Both are asked every time: the layout may have changed since the last scan.
    const auto containing = windows_.monitor_containing(placement.cursor);
    const auto primary = windows_.primary_monitor();
    const Rect monitor = containing ? *containing : primary.value_or(Rect{});
    const wire::FleaSettings& s = placement.settings;
    const Point top_left = place_overlay(placement.cursor, {size.width, size.height}, monitor,
                                         s.anchor, s.offset_x, s.offset_y);
    if (auto moved = windows_.move_physical(overlay, top_left); !moved) return moved;
    placed_ = placement;
    return {};
}

}  // namespace pellora::flea_host
