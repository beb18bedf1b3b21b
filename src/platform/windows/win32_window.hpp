#pragma once
// One top-level window of the shell on Win32, apart from its web view: styles
// from the window options, sizes and positions in physical pixels (the shell
// process is per-monitor DPI aware), showing without activation, click-through.
// Loop thread only.
#include <windows.h>

#include <functional>

#include "base/geometry.hpp"
#include "base/result.hpp"
#include "desktop/window.hpp"

namespace pellora::platform::windows {

// What the window reports; on_destroyed may destroy the Win32Window object.
struct Win32WindowEvents {
    std::function<void()> on_resized;
    std::function<void()> on_moved;
    // The window got the keyboard focus: its content should take it.
    std::function<void()> on_focused;
    std::function<void()> on_destroyed;
};

class Win32Window {
  public:
    // Created hidden; shown at once when the options say visible.
    Win32Window(const desktop::WindowOptions& options, HICON icon, Win32WindowEvents events);
    ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    HWND handle() const { return window_; }
    explicit operator bool() const { return window_ != nullptr; }

    desktop::Size inner_size_physical() const;
    RECT client_rect() const;
    // The inner size in physical pixels the window is given; `size` is positive.
    Result<desktop::Size> set_inner_size_logical(desktop::Size size);
    Result<> move_physical(Point top_left);
    Result<> show_without_focus();
    void hide();
    Result<> set_always_on_top(bool on);
    Result<> set_click_through(bool on);

  private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
    Result<> set_ex_style(DWORD ex_style);

    desktop::WindowOptions options_;
    Win32WindowEvents events_;
    HWND window_ = nullptr;
};

// The window system's DPI for `window` (96 = 100%).
UINT dpi_of(HWND window);

}  // namespace pellora::platform::windows
