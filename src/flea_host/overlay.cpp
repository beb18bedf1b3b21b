#include "flea_host/overlay.hpp"

#include <algorithm>

#include "flea_host/flea_events.hpp"
#include "flea_host/overlay_placement.hpp"

namespace pellora::flea {
namespace {

constexpr std::string_view overlay_path = "overlay/flea";
constexpr std::string_view overlay = desktop::overlay_window_label;

std::string overlay_url(std::string_view origin) {
    std::string url(origin);
    if (url.empty() || url.back() != '/') url.push_back('/');
    url.append(overlay_path);
    return url;
}

Result<> ensure_on_loop(FleaHost& host) {
    desktop::Windows& windows = host.windows();
    if (windows.has_window(overlay)) return {};
    if (auto created = windows.create_window(overlay_window_options(host.overlay_origin()));
        !created) {
        return created;
    }
    return windows.set_click_through(overlay, true);
}

Result<> show_on_loop(FleaHost& host, Point cursor, const FleaSettings& settings) {
    if (auto ensured = ensure_on_loop(host); !ensured) return ensured;
    desktop::Windows& windows = host.windows();
    const auto size = windows.inner_size_physical(overlay);
    if (!size) return fail("cannot read the overlay's size");
    // Both are asked every time: the layout may have changed since the last scan.
    const auto containing = windows.monitor_containing(cursor);
    const auto primary = windows.primary_monitor();
    const Rect monitor = containing ? *containing : primary.value_or(Rect{});
    const Point top_left = place_overlay(cursor, {size->width, size->height}, monitor,
                                         settings.anchor, settings.offset_x, settings.offset_y);
    if (auto moved = windows.move_physical(overlay, top_left); !moved) return moved;
    if (auto shown = windows.show_without_focus(overlay); !shown) return shown;
    return windows.set_always_on_top(overlay, true);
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
    return o;
}

Result<> ensure_overlay(FleaHost& host) {
    return host.windows().call_on_loop([&host] { return ensure_on_loop(host); });
}

Result<> show_overlay_for_scan(FleaHost& host, Point cursor, const FleaSettings& settings) {
    return host.windows().call_on_loop(
        [&host, cursor, settings] { return show_on_loop(host, cursor, settings); });
}

void hide_overlay(FleaHost& host) {
    desktop::Windows& windows = host.windows();
    (void)host.events().emit_to(overlay, event_hide, "null");
    // Nothing waits for the answer; the loop runs requests in order, so a
    // later placement still comes after this hide.
    windows.run_on_loop([&windows] {
        if (windows.has_window(overlay)) (void)windows.hide(overlay);
    });
}

void destroy_overlay(FleaHost& host) {
    desktop::Windows& windows = host.windows();
    windows.call_on_loop([&windows] {
        if (windows.has_window(overlay)) (void)windows.destroy_window(overlay);
    });
}

desktop::CommandOutcome flea_overlay_hide(FleaHost& host) {
    hide_overlay(host);
    return desktop::CommandOutcome();
}

desktop::CommandOutcome flea_overlay_resize(FleaHost& host, std::string_view calling_window,
                                            std::uint32_t width, std::uint32_t height) {
    desktop::Windows& windows = host.windows();
    return windows.call_on_loop([&]() -> desktop::CommandOutcome {
        if (!windows.has_window(overlay)) return desktop::CommandOutcome();
        if (calling_window != overlay) {
            return fail("only the overlay may resize itself");
        }
        const desktop::Size size{
            static_cast<std::int32_t>(std::clamp<std::uint32_t>(width, 120, 1200)),
            static_cast<std::int32_t>(std::clamp<std::uint32_t>(height, 60, 1200))};
        if (const auto resized = windows.set_inner_size_logical(overlay, size); !resized) {
            return fail(resized.error());
        }
        return desktop::CommandOutcome();
    });
}

desktop::CommandOutcome flea_overlay_set_interactive(FleaHost& host, bool interactive) {
    desktop::Windows& windows = host.windows();
    return windows.call_on_loop([&]() -> desktop::CommandOutcome {
        if (!windows.has_window(overlay)) return desktop::CommandOutcome();
        if (const auto set = windows.set_click_through(overlay, !interactive); !set) {
            return fail(set.error());
        }
        return desktop::CommandOutcome();
    });
}

}  // namespace pellora::flea
