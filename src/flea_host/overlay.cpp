#include "flea_host/overlay.hpp"

#include <algorithm>

#include "flea_host/flea_events.hpp"
#include "flea_host/overlay_placement.hpp"

namespace pellora::flea {
namespace {

constexpr std::string_view overlay_path = "overlay/flea";

std::string overlay_url(std::string_view origin) {
    std::string url(origin);
    if (url.empty() || url.back() != '/') url.push_back('/');
    url.append(overlay_path);
    return url;
}

std::string current_origin(app::Shell& shell) {
    if (const auto configured = shell.state<OverlayOrigin>()) return configured->origin;
    return {};
}

app::Status ensure_on_loop(app::Shell& shell) {
    if (shell.has_window(overlay_label)) return std::nullopt;
    if (auto error = shell.create_window(overlay_window_options(current_origin(shell)))) {
        return error;
    }
    return shell.set_click_through(overlay_label, true);
}

app::Status show_on_loop(app::Shell& shell, Point cursor, const FleaSettings& settings) {
    if (auto error = ensure_on_loop(shell)) return error;
    const auto size = shell.inner_size_physical(overlay_label);
    if (!size) return std::string("cannot read the overlay's size");
    // Both are asked every time: the layout may have changed since the last scan.
    const auto containing = shell.monitor_containing(cursor);
    const auto primary = shell.primary_monitor();
    const Rect monitor = containing ? *containing : primary.value_or(Rect{});
    const Point top_left = place_overlay(cursor, {size->width, size->height}, monitor,
                                         settings.anchor, settings.offset_x, settings.offset_y);
    if (auto error = shell.move_physical(overlay_label, top_left)) return error;
    if (auto error = shell.show_without_focus(overlay_label)) return error;
    return shell.set_always_on_top(overlay_label, true);
}

}  // namespace

app::WindowOptions overlay_window_options(std::string_view page_origin) {
    app::WindowOptions o;
    o.label = std::string(overlay_label);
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

app::Status ensure_overlay(app::Shell& shell) {
    return shell.call_on_loop([&shell] { return ensure_on_loop(shell); });
}

app::Status show_overlay_for_scan(app::Shell& shell, Point cursor, const FleaSettings& settings) {
    return shell.call_on_loop(
        [&shell, cursor, settings] { return show_on_loop(shell, cursor, settings); });
}

void hide_overlay(app::Shell& shell) {
    (void)shell.emit_to(overlay_label, event_hide, "null");
    // Nothing waits for the answer; the loop runs requests in order, so a
    // later placement still comes after this hide.
    shell.run_on_loop([&shell] {
        if (shell.has_window(overlay_label)) (void)shell.hide(overlay_label);
    });
}

void destroy_overlay(app::Shell& shell) {
    shell.call_on_loop([&shell] {
        if (shell.has_window(overlay_label)) (void)shell.destroy_window(overlay_label);
    });
}

app::CommandOutcome flea_overlay_hide(app::Shell& shell) {
    hide_overlay(shell);
    return app::CommandOutcome::ok();
}

app::CommandOutcome flea_overlay_resize(app::Shell& shell, std::string_view calling_window,
                                        std::uint32_t width, std::uint32_t height) {
    return shell.call_on_loop([&]() -> app::CommandOutcome {
        if (!shell.has_window(overlay_label)) return app::CommandOutcome::ok();
        if (calling_window != overlay_label) {
            return app::CommandOutcome::fail("only the overlay may resize itself");
        }
        const app::Size size{
            static_cast<std::int32_t>(std::clamp<std::uint32_t>(width, 120, 1200)),
            static_cast<std::int32_t>(std::clamp<std::uint32_t>(height, 60, 1200))};
        if (auto error = shell.set_inner_size_logical(overlay_label, size)) {
            return app::CommandOutcome::fail(*error);
        }
        return app::CommandOutcome::ok();
    });
}

app::CommandOutcome flea_overlay_set_interactive(app::Shell& shell, bool interactive) {
    return shell.call_on_loop([&]() -> app::CommandOutcome {
        if (!shell.has_window(overlay_label)) return app::CommandOutcome::ok();
        if (auto error = shell.set_click_through(overlay_label, !interactive)) {
            return app::CommandOutcome::fail(*error);
        }
        return app::CommandOutcome::ok();
    });
}

}  // namespace pellora::flea
