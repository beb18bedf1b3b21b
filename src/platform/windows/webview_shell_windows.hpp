#pragma once
// The web view shell on Win32 + WebView2: the engine's primitives under the
// shared core (webview/webview_core.hpp).
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>

#include <wrl/client.h>

#include "platform/windows/webview2_api.hpp"
#include "platform/windows/win32_message_loop.hpp"
#include "platform/windows/win32_window.hpp"
#include "webview/webview_core.hpp"

namespace pellora::platform::windows {

struct IconDeleter {
    void operator()(HICON icon) const { DestroyIcon(icon); }
};
using IconHandle = std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter>;

// Made before the core, which posts through it, and gone after it.
struct LoopHolder {
    MessageLoop loop;
};

class Webview2Shell final : private LoopHolder, public webview::WebviewCore {
  public:
    // Construct and use on the thread that runs the loop. Without an
    // environment the windows get no pages (tests of everything around them).
    Webview2Shell(const webview::ShellConfig& config, const desktop::ShellHooks& hooks,
                  Microsoft::WRL::ComPtr<webview2::ICoreWebView2Environment> environment);
    ~Webview2Shell() override;

    std::optional<Rect> monitor_containing(Point physical) override;
    std::optional<Rect> primary_monitor() override;

    // The native window of `label`, for tests of its attributes.
    Win32Window* native_window(std::string_view label);

  private:
    Result<std::unique_ptr<webview::EngineWindow>> open_window(
        const webview::WindowSetup& setup) override;
    void run_loop() override { loop.run(); }
    void quit_loop() override { loop.quit(); }

    Microsoft::WRL::ComPtr<webview2::ICoreWebView2Environment> environment_;
    IconHandle icon_;
};

}  // namespace pellora::platform::windows
