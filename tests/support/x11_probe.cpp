#include "support/x11_probe.hpp"

namespace pellora::test::x11 {

std::vector<Window> top_level_windows(Display* display) {
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) return {};
    std::vector<Window> windows(children, children + count);
    if (children) XFree(children);
    return windows;
}

bool viewable(Display* display, Window window) {
    XWindowAttributes attributes{};
    return window && XGetWindowAttributes(display, window, &attributes) &&
           attributes.map_state == IsViewable;
}

Window window_titled(Display* display, const std::string& title, bool viewable_only) {
    for (const Window window : top_level_windows(display)) {
        if (viewable_only && !viewable(display, window)) continue;
        char* name = nullptr;
        const bool match = XFetchName(display, window, &name) && name && title == name;
        if (name) XFree(name);
        if (match) return window;
    }
    return 0;
}

}  // namespace pellora::test::x11
