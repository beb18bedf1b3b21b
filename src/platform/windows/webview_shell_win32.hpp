#pragma once
// desktop::Shell on Win32 + WebView2: windows by label, the bridge's checks,
// events to listening pages, and the hand-over to the event-loop thread.
#include <atomic>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>

#include <wrl/client.h>

#include "desktop/bridge_rules.hpp"
#include "desktop/shell.hpp"
#include "platform/webview_shell.hpp"
#include "platform/window_registry.hpp"
#include "platform/windows/message_loop_windows.hpp"
#include "platform/windows/webview2_api.hpp"
#include "platform/windows/webview_window_windows.hpp"

namespace pellora::platform::windows {

struct IconDeleter {
    void operator()(HICON icon) const { DestroyIcon(icon); }
};
using IconHandle = std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter>;

// A 32x32 RGBA image as a window icon; none when the bytes are not one.
IconHandle icon_from_rgba(std::span<const std::uint8_t> rgba_32x32);

class Win32Shell final : public desktop::Shell {
  public:
    // Construct and use on the thread that runs the loop. Without an
    // environment the windows get no pages (tests of everything around them).
    Win32Shell(const ShellConfig& config, const desktop::ShellHooks& hooks,
               Microsoft::WRL::ComPtr<webview2::ICoreWebView2Environment> environment);
    ~Win32Shell() override;
    Win32Shell(const Win32Shell&) = delete;
    Win32Shell& operator=(const Win32Shell&) = delete;

    // Creates the configured windows, runs the start-up hook and then the loop.
    // Fails when a configured window cannot get its web view.
    Result<> run();

    // A web message of a document in window `label`, as the engine reports it.
    // A call's answer goes to `post_reply` on the loop thread, perhaps later.
    void on_message(const std::string& label, const std::string& source_uri,
                    const std::string& message_json,
                    std::function<void(const std::string& reply)> post_reply);

    Result<> create_window(const desktop::WindowOptions& options) override;
    bool has_window(std::string_view label) override;
    Result<> destroy_window(std::string_view label) override;
    std::optional<desktop::Size> inner_size_physical(std::string_view label) override;
    Result<> set_inner_size_logical(std::string_view label, desktop::Size size) override;
    Result<> move_physical(std::string_view label, Point top_left) override;
    Result<> show_without_focus(std::string_view label) override;
    Result<> hide(std::string_view label) override;
    Result<> set_always_on_top(std::string_view label, bool on) override;
    Result<> set_click_through(std::string_view label, bool on) override;
    std::optional<Rect> monitor_containing(Point physical) override;
    std::optional<Rect> primary_monitor() override;
    Result<> evaluate_script(std::string_view label, std::string_view script) override;

    Result<> emit_all(std::string_view event, const std::string& payload_json) override;
    Result<> emit_to(std::string_view label, std::string_view event,
                     const std::string& payload_json) override;
    void run_on_loop(std::function<void()> task) override;
    bool on_loop_thread() const override;
    void exit() override;

    // The native window of `label`, for tests of its attributes.
    ShellWindow* native_window(std::string_view label);

  private:
    Result<> emit(std::optional<std::string> label, std::string_view event,
                  const std::string& payload_json);
    void on_destroyed(const std::string& label);
    void on_engine_failed(const std::string& label, const std::string& error);

    const ShellConfig& config_;
    const desktop::ShellHooks& hooks_;
    desktop::Grants grants_;
    Microsoft::WRL::ComPtr<webview2::ICoreWebView2Environment> environment_;
    IconHandle icon_;
    desktop::bridge::EventListeners listeners_;
    WebviewEvents window_events_;
    MessageLoop loop_;
    WindowRegistry<WebviewWindow> windows_;
    std::optional<std::string> failure_;
    std::atomic<bool> exit_requested_ = false;
};

}  // namespace pellora::platform::windows
