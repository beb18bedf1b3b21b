#pragma once
// What gives the flea overlay its behaviour on Windows, for the WebView2 shell:
// a layered, click-through, never-activated tool window above everything, kept
// out of the taskbar and Alt+Tab, and shown without taking the focus.
#include "platform/windows/win32_types.hpp"

namespace pellora::platform::windows {

inline constexpr win32::DWORD ws_ex_topmost = 0x00000008;
inline constexpr win32::DWORD ws_ex_transparent = 0x00000020;  // input passes through
inline constexpr win32::DWORD ws_ex_toolwindow = 0x00000080;   // no taskbar button
inline constexpr win32::DWORD ws_ex_layered = 0x00080000;      // needed with transparent
inline constexpr win32::DWORD ws_ex_noactivate = 0x08000000;   // clicks never activate it

inline constexpr win32::DWORD overlay_ex_style =
    ws_ex_layered | ws_ex_transparent | ws_ex_noactivate | ws_ex_toolwindow | ws_ex_topmost;

// While the page asks for clicks only the click-through style is dropped.
inline constexpr win32::DWORD overlay_interactive_ex_style = overlay_ex_style & ~ws_ex_transparent;

inline constexpr int sw_shownoactivate = 4;  // ShowWindow: show, keep the current focus

}  // namespace pellora::platform::windows
