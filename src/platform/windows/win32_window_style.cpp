#include "platform/windows/win32_window_style.hpp"

namespace pellora::platform::windows {

WindowStyles window_styles(const desktop::WindowOptions& options) {
    WindowStyles styles;
    if (options.decorations) {
        styles.style = WS_OVERLAPPEDWINDOW;
        if (!options.resizable) styles.style &= ~DWORD{WS_THICKFRAME | WS_MAXIMIZEBOX};
        if (!options.maximizable) styles.style &= ~DWORD{WS_MAXIMIZEBOX};
        if (!options.minimizable) styles.style &= ~DWORD{WS_MINIMIZEBOX};
    } else {
        styles.style = WS_POPUP;
    }
    styles.style |= WS_CLIPCHILDREN;
    if (options.always_on_top) styles.ex_style |= WS_EX_TOPMOST;
    if (options.skip_taskbar)
        styles.ex_style |= WS_EX_TOOLWINDOW;
    else
        styles.ex_style |= WS_EX_APPWINDOW;
    if (!options.focusable) styles.ex_style |= WS_EX_NOACTIVATE;
    if (options.transparent) styles.ex_style |= WS_EX_LAYERED;
    return styles;
}

DWORD with_click_through(DWORD ex_style, bool on) {
    return on ? ex_style | WS_EX_LAYERED | WS_EX_TRANSPARENT : ex_style & ~DWORD{WS_EX_TRANSPARENT};
}

}  // namespace pellora::platform::windows
