#include "platform/linux/x11_quiet_errors.hpp"

#include <array>
#include <atomic>
#include <mutex>

namespace pellora::platform::linux {
namespace {

// A handful of connections at most; lock-free reads from the error handler.
std::array<std::atomic<Display*>, 8> quiet_displays{};
XErrorHandler previous_handler = nullptr;

int on_error(Display* display, XErrorEvent* event) {
    for (const auto& slot : quiet_displays) {
        if (slot.load() == display) return 0;
    }
    return previous_handler ? previous_handler(display, event) : 0;
}

}  // namespace

void ignore_errors(Display* display) {
    static std::once_flag installed;
    std::call_once(installed, [] { previous_handler = XSetErrorHandler(on_error); });
    for (auto& slot : quiet_displays) {
        Display* empty = nullptr;
        if (slot.compare_exchange_strong(empty, display)) return;
    }
}

void forget_display(Display* display) {
    for (auto& slot : quiet_displays) {
        Display* expected = display;
        slot.compare_exchange_strong(expected, nullptr);
    }
}

}  // namespace pellora::platform::linux
