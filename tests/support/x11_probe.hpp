#pragma once
// The test's X server seen from outside, as a window manager or the user sees
// it: the top-level windows from the bottom up, one found by its title, and
// whether a window is on the screen.
#include <X11/Xlib.h>

#include <memory>
#include <string>
#include <vector>

namespace pellora::test::x11 {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// A connection of the test's own to $DISPLAY; null when there is none.
inline DisplayPtr open_display() {
    return DisplayPtr(XOpenDisplay(nullptr));
}

// The root window's children, from the bottom of the stack up.
std::vector<Window> top_level_windows(Display* display);

// Whether `window` is mapped and all its ancestors are (on the screen).
bool viewable(Display* display, Window window);

// The lowest top-level window titled `title` (only a viewable one, when asked); 0 if none.
Window window_titled(Display* display, const std::string& title, bool viewable_only = false);

}  // namespace pellora::test::x11
