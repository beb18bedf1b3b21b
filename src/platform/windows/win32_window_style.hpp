#pragma once
// Win32 window styles for the shell's window options. The overlay's come out as
// a layered, never-activated tool window above everything: layered because
// click-through needs it, a tool window so it has no taskbar button.
#include <windows.h>

#include "desktop/window.hpp"

namespace pellora::platform::windows {

struct WindowStyles {
    DWORD style = 0;
    DWORD ex_style = 0;
};

WindowStyles window_styles(const desktop::WindowOptions& options);

// The extended style with click-through on or off: the pointer then goes to
// whatever window lies below.
DWORD with_click_through(DWORD ex_style, bool on);

}  // namespace pellora::platform::windows
