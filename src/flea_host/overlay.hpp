#pragma once
// The overlay window: created when the tooltip is enabled, placed and shown for
// every scan result, hidden when the cursor leaves. All window work runs on the
// event-loop thread; callers on other threads wait for the answers they need.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/geometry.hpp"
#include "desktop/shell.hpp"
#include "wire/settings.hpp"

namespace pellora::flea {

// Where the overlay page comes from. Registered with Shell::manage by the
// assembly; without it the build's page origin is used.
struct OverlayOrigin {
    std::string origin;  // e.g. "http://localhost:3000"
};

// The window as created: hidden, off-screen, undecorated, transparent, on top,
// never focused.
app::WindowOptions overlay_window_options(std::string_view page_origin);

app::Status ensure_overlay(app::Shell& shell);
// Ensures, measures, places (by anchor and offsets), moves, shows without focus, raises.
app::Status show_overlay_for_scan(app::Shell& shell, Point cursor, const FleaSettings& settings);
// Emits flea:hide to the overlay page, then hides the window if it exists.
void hide_overlay(app::Shell& shell);
void destroy_overlay(app::Shell& shell);

// Page commands.
app::CommandOutcome flea_overlay_hide(app::Shell& shell);
app::CommandOutcome flea_overlay_resize(app::Shell& shell, std::string_view calling_window,
                                        std::uint32_t width, std::uint32_t height);
app::CommandOutcome flea_overlay_set_interactive(app::Shell& shell, bool interactive);

}  // namespace pellora::flea
