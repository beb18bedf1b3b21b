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

// What the window reports; on_destroyed may destroy the ShellWindow object.
struct ShellWindowEvents {
    std::function<void()> on_resized;
    std::function<void()> on_moved;
    // The window got the keyboard focus: its content should take it.
    std::function<void()> on_focused;
    std::function<void()> on_destroyed;
};

class ShellWindow {
  public:
    // Created hidden; shown at once when the options say visible.
    ShellWindow(const desktop::WindowOptions& options, HICON icon, ShellWindowEvents events);
    ~ShellWindow();
    ShellWindow(const ShellWindow&) = delete;
    ShellWindow& operator=(const ShellWindow&) = delete;

    HWND handle() const { return window_; }
    explicit operator bool() const { return window_ != nullptr; }

    desktop::Size inner_size_physical() const;
    RECT client_rect() const;
    Result<> set_inner_size_logical(desktop::Size size);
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
    ShellWindowEvents events_;
    HWND window_ = nullptr;
};

// The window system's DPI for `window` (96 = 100%).
UINT dpi_of(HWND window);

}  // namespace pellora::platform::windows
