#pragma once
// One shell window on WebView2: a ShellWindow holding the engine's controller,
// with the page bridge over web messages. The controller arrives
// asynchronously; until then the window exists but shows no page.
// Loop thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wrl/client.h>

#include "desktop/window.hpp"
#include "platform/windows/shell_window_windows.hpp"
#include "platform/windows/webview2_api.hpp"

namespace pellora::platform::windows {

// What a window reports to its shell. on_destroyed always destroys the window.
struct WebviewEvents {
    // A message a document posted. `post_reply` sends an answer back to the
    // page; loop thread only, and a no-op once the window is gone.
    std::function<void(const std::string& label, const std::string& source_uri,
                       const std::string& message_json,
                       std::function<void(const std::string& reply)> post_reply)>
        on_message;
    std::function<void(const std::string& label)> on_page_loaded;
    std::function<void(const std::string& label, const std::string& error)> on_engine_failed;
    std::function<void(const std::string& label)> on_destroyed;
};

class WebviewWindow {
  public:
    // `environment` may be null: the window then never gets a page (tests of
    // the window itself). `origins` are the origins its page may navigate to
    // besides its own.
    WebviewWindow(const desktop::WindowOptions& options, const std::vector<std::string>& origins,
                  HICON icon, webview2::ICoreWebView2Environment* environment,
                  const WebviewEvents& events);
    ~WebviewWindow();
    WebviewWindow(const WebviewWindow&) = delete;
    WebviewWindow& operator=(const WebviewWindow&) = delete;

    const std::string& label() const { return options_.label; }
    ShellWindow& window() { return window_; }
    bool has_page() const { return view_ != nullptr; }

    Result<> evaluate(std::string_view script);
    Result<> post_json(const std::string& json);

  private:
    void on_controller(Microsoft::WRL::ComPtr<webview2::ICoreWebView2Controller> controller);
    void configure_view();
    void fit_to_window();

    desktop::WindowOptions options_;
    std::vector<std::string> origins_;
    WebviewEvents events_;
    Microsoft::WRL::ComPtr<webview2::ICoreWebView2Controller> controller_;
    Microsoft::WRL::ComPtr<webview2::ICoreWebView2> view_;
    // Callbacks the engine may run after this window is gone hold only this.
    std::shared_ptr<WebviewWindow*> self_ = std::make_shared<WebviewWindow*>(this);
    // Last: its events reach the members above, from its constructor on.
    ShellWindow window_;
};

}  // namespace pellora::platform::windows
