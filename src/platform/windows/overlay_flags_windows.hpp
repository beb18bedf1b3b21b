#pragma once
// What gives the flea overlay its behaviour on Windows, for the WebView2 shell:
// a layered, click-through, never-activated tool window above everything, kept
// out of the taskbar and Alt+Tab, and shown without taking the focus.
#include <windows.h>

namespace pellora::platform::windows {

// Layered because click-through needs it; a tool window has no taskbar button.
inline constexpr DWORD overlay_ex_style =
    WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST;

// While the page asks for clicks only the click-through style is dropped.
inline constexpr DWORD overlay_interactive_ex_style = overlay_ex_style & ~DWORD{WS_EX_TRANSPARENT};

inline constexpr int overlay_show_command = SW_SHOWNOACTIVATE;  // keeps the current focus

}  // namespace pellora::platform::windows
