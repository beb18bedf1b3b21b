#include "platform/windows/win32_window.hpp"

#include <bit>

#include "platform/windows/win32_util.hpp"
#include "platform/windows/win32_window_style.hpp"

namespace pellora::platform::windows {

namespace {

constexpr const wchar_t* class_name = L"PelloraShellWindow";

// Looked up at run time: these calls are missing before Windows 10 1607.
template <class Function>
Function user32_function(const char* name) {
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    const FARPROC proc = user32 ? GetProcAddress(user32, name) : nullptr;
    return proc ? std::bit_cast<Function>(proc) : nullptr;
}

UINT system_dpi() {
    static const auto get = user32_function<decltype(&GetDpiForSystem)>("GetDpiForSystem");
    return get ? get() : USER_DEFAULT_SCREEN_DPI;
}

int scaled(int logical, UINT dpi) {
    return MulDiv(logical, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
}

// The outer size of a window whose client area is `width` x `height`.
SIZE outer_size(int width, int height, DWORD style, DWORD ex_style, UINT dpi) {
    RECT rect{0, 0, width, height};
    static const auto adjust =
        user32_function<decltype(&AdjustWindowRectExForDpi)>("AdjustWindowRectExForDpi");
    if (adjust)
        adjust(&rect, style, FALSE, ex_style, dpi);
    else
        AdjustWindowRectEx(&rect, style, FALSE, ex_style);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

Failure last_error(const char* what) {
    return fail(std::string(what) + ": " + error_text(GetLastError()));
}

}  // namespace

UINT dpi_of(HWND window) {
    static const auto get = user32_function<decltype(&GetDpiForWindow)>("GetDpiForWindow");
    const UINT dpi = get && window ? get(window) : 0;
    return dpi ? dpi : system_dpi();
}

Win32Window::Win32Window(const desktop::WindowOptions& options, HICON icon,
                         Win32WindowEvents events)
    : options_(options), events_(std::move(events)) {
    register_window_class(class_name);
    const auto styles = window_styles(options);
    const UINT dpi = system_dpi();
    const SIZE size = outer_size(scaled(options.width, dpi), scaled(options.height, dpi),
                                 styles.style, styles.ex_style, dpi);
    const int x = options.position ? scaled(options.position->x, dpi) : CW_USEDEFAULT;
    const int y = options.position ? scaled(options.position->y, dpi) : CW_USEDEFAULT;
    const std::wstring title = to_wide(options.title).value_or(L"Pellora");
    window_ =
        CreateWindowExW(styles.ex_style, class_name, title.c_str(), styles.style, x, y, size.cx,
                        size.cy, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window_) return;
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Win32Window::procedure));
    // A layered window stays invisible until its attributes are set.
    if (styles.ex_style & WS_EX_LAYERED) SetLayeredWindowAttributes(window_, 0, 255, LWA_ALPHA);
    if (!options.closable)
        EnableMenuItem(GetSystemMenu(window_, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    if (icon) {
        SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
        SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    }
    // The monitor it landed on may have another scale than the system's.
    if (dpi_of(window_) != dpi) (void)set_inner_size_logical({options.width, options.height});
    if (options.visible)
        ShowWindow(window_, options.focused && options.focusable ? SW_SHOW : SW_SHOWNOACTIVATE);
}

Win32Window::~Win32Window() {
    if (!window_) return;
    // Destroyed on purpose: no events back into an object that is going away.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
}

LRESULT CALLBACK Win32Window::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wparam, lparam);
    return self->handle(message, wparam, lparam);
}

LRESULT Win32Window::handle(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_CLOSE:
            if (options_.closable) DestroyWindow(window_);
            return 0;
        case WM_DESTROY: {
            // The callback may free this object: nothing of it is touched afterwards.
            SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
            window_ = nullptr;
            auto destroyed = std::move(events_.on_destroyed);
            if (destroyed) destroyed();
            return 0;
        }
        case WM_MOUSEACTIVATE:
            if (!options_.focusable) return MA_NOACTIVATE;
            break;
        case WM_SIZE:
            if (events_.on_resized) events_.on_resized();
            return 0;
        case WM_MOVE:
            if (events_.on_moved) events_.on_moved();
            return 0;
        case WM_DPICHANGED: {
            const auto* suggested = reinterpret_cast<const RECT*>(lparam);
            SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        default:
            break;
    }
    return DefWindowProcW(window_, message, wparam, lparam);
}

RECT Win32Window::client_rect() const {
    RECT rect{};
    GetClientRect(window_, &rect);
    return rect;
}

desktop::Size Win32Window::inner_size_physical() const {
    const RECT rect = client_rect();
    return {rect.right - rect.left, rect.bottom - rect.top};
}

Result<desktop::Size> Win32Window::set_inner_size_logical(desktop::Size size) {
    const UINT dpi = dpi_of(window_);
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE));
    const auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE));
    const SIZE outer =
        outer_size(scaled(size.width, dpi), scaled(size.height, dpi), style, ex_style, dpi);
    if (!SetWindowPos(window_, nullptr, 0, 0, outer.cx, outer.cy,
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE))
        return last_error("resizing the window");
    return inner_size_physical();
}

Result<> Win32Window::move_physical(Point top_left) {
    if (!SetWindowPos(window_, nullptr, top_left.x, top_left.y, 0, 0,
                      SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE))
        return last_error("moving the window");
    return {};
}

Result<> Win32Window::show_without_focus() {
    ShowWindow(window_, SW_SHOWNOACTIVATE);
    // Shown above the others it shares its band with, still without activation.
    const HWND band =
        (GetWindowLongPtrW(window_, GWL_EXSTYLE) & WS_EX_TOPMOST) ? HWND_TOPMOST : HWND_TOP;
    if (!SetWindowPos(window_, band, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE))
        return last_error("raising the window");
    return {};
}

void Win32Window::hide() {
    ShowWindow(window_, SW_HIDE);
}

Result<> Win32Window::set_always_on_top(bool on) {
    if (!SetWindowPos(window_, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                      SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE))
        return last_error("changing the window's stacking");
    return {};
}

Result<> Win32Window::set_click_through(bool on) {
    const auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE));
    return set_ex_style(with_click_through(ex_style, on));
}

Result<> Win32Window::set_ex_style(DWORD ex_style) {
    const auto before = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE));
    SetLastError(0);
    if (!SetWindowLongPtrW(window_, GWL_EXSTYLE, static_cast<LONG_PTR>(ex_style)) &&
        GetLastError() != 0)
        return last_error("changing the window's style");
    if ((ex_style & WS_EX_LAYERED) && !(before & WS_EX_LAYERED))
        SetLayeredWindowAttributes(window_, 0, 255, LWA_ALPHA);
    // Style changes reach the window system only with a frame change.
    SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return {};
}

}  // namespace pellora::platform::windows
