#pragma once
// RAII ownership of an Xlib display connection.
#include <memory>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace pellora::platform::linux {

struct DisplayCloser {
    void operator()(Display* d) const {
        if (d) XCloseDisplay(d);
    }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

struct ImageDestroyer {
    void operator()(XImage* image) const {
        if (image) XDestroyImage(image);
    }
};
using ImagePtr = std::unique_ptr<XImage, ImageDestroyer>;

// Opens $DISPLAY; null when there is none.
inline DisplayPtr open_display() {
    return DisplayPtr(XOpenDisplay(nullptr));
}

}  // namespace pellora::platform::linux
