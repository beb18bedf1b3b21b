#pragma once
// The overlay window: created when the tooltip is enabled, placed and shown for
// every scan result, placed again when its page resizes it to fit the item,
// hidden when the cursor leaves. All window work runs on the event-loop
// thread; callers on other threads wait for the answers they need.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/geometry.hpp"
#include "desktop/shell.hpp"
#include "wire/settings.hpp"

namespace pellora::flea_host {

// The window as created: hidden, off-screen, undecorated, transparent, on top,
// never focused, no menu of the engine's own.
desktop::WindowOptions overlay_window_options(std::string_view page_origin);

class Overlay {
  public:
    Overlay(desktop::Windows& windows, desktop::EventSink& events, std::string page_origin)
        : windows_(windows), events_(events), page_origin_(std::move(page_origin)) {}
    Overlay(const Overlay&) = delete;
    Overlay& operator=(const Overlay&) = delete;

    Result<> ensure();
    // Ensures, measures, places (by anchor and offsets), moves, shows without
    // focus, raises.
    Result<> show_for_scan(Point cursor, const wire::FleaSettings& settings);
    // Emits flea:hide to the overlay page, then hides the window if it exists.
    void hide();
    void destroy();

    // The overlay page's own requests. Only the overlay may resize itself; a
    // shown scan is then placed again for the new size, with the same cursor,
    // settings and monitor. Without a window both do nothing.
    Result<> resize(std::string_view calling_window, std::uint32_t width, std::uint32_t height);
    Result<> set_interactive(bool interactive);

  private:
    // What the scan shown last was placed for.
    struct Placement {
        Point cursor;
        wire::FleaSettings settings;
    };

    Result<> ensure_on_loop();
    Result<> show_on_loop(const Placement& placement);
    Result<> place_on_loop(const Placement& placement, desktop::Size size);

    desktop::Windows& windows_;
    desktop::EventSink& events_;
    const std::string page_origin_;
    std::optional<Placement> placed_;  // loop thread only
};

}  // namespace pellora::flea_host
