#pragma once
// The overlay window: created when the tooltip is enabled, placed and shown for
// every scan result, hidden when the cursor leaves. All window work runs on the
// event-loop thread; callers on other threads wait for the answers they need.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/geometry.hpp"
#include "desktop/command.hpp"
#include "flea_host/flea_host.hpp"
#include "wire/settings.hpp"

namespace pellora::flea {

// The window as created: hidden, off-screen, undecorated, transparent, on top,
// never focused.
desktop::WindowOptions overlay_window_options(std::string_view page_origin);

Result<> ensure_overlay(FleaHost& host);
// Ensures, measures, places (by anchor and offsets), moves, shows without focus, raises.
Result<> show_overlay_for_scan(FleaHost& host, Point cursor, const FleaSettings& settings);
// Emits flea:hide to the overlay page, then hides the window if it exists.
void hide_overlay(FleaHost& host);
void destroy_overlay(FleaHost& host);

// Page commands.
desktop::CommandOutcome flea_overlay_hide(FleaHost& host);
desktop::CommandOutcome flea_overlay_resize(FleaHost& host, std::string_view calling_window,
                                            std::uint32_t width, std::uint32_t height);
desktop::CommandOutcome flea_overlay_set_interactive(FleaHost& host, bool interactive);

}  // namespace pellora::flea
