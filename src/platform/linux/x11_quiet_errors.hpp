#pragma once
// Xlib ends the process on any protocol error by default. Our background
// connections (input monitoring, the game check) race windows that vanish at any
// moment, so their errors only fail the call that caused them.
#include <X11/Xlib.h>

namespace pellora::platform::linux {

// Swallows protocol errors on `display` from now on; other displays keep the
// handler they had. Call on the main thread before worker threads use Xlib.
void ignore_errors(Display* display);
// Undoes ignore_errors before the display closes.
void forget_display(Display* display);

}  // namespace pellora::platform::linux
