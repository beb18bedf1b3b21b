#pragma once
// One shell window on WebView2: a Win32Window holding the engine's controller,
// with the page bridge over web messages. The controller arrives
// asynchronously; until then the window exists but shows no page.
// Loop thread only.
#include <memory>
#include <string>
#include <vector>

#include <wrl/client.h>

#include "platform/windows/webview2_api.hpp"
#include "platform/windows/win32_window.hpp"
#include "webview/engine_window.hpp"

namespace pellora::platform::windows {

class Webview2Window final : public webview::EngineWindow {
  public:
    // `environment` may be null: the window then never gets a page (tests of
    // the window itself).
    Webview2Window(const webview::WindowSetup& setup, HICON icon,
                   webview2::ICoreWebView2Environment* environment);
    ~Webview2Window() override;
    Webview2Window(const Webview2Window&) = delete;
    Webview2Window& operator=(const Webview2Window&) = delete;

    const std::string& label() const { return options_.label; }
    Win32Window& window() { return window_; }

    desktop::Size inner_size_physical() const override { return window_.inner_size_physical(); }
    Result<desktop::Size> set_inner_size_logical(desktop::Size size) override {
        return window_.set_inner_size_logical(size);
    }
    Result<> move_physical(Point top_left) override { return window_.move_physical(top_left); }
    Result<> show_without_focus() override { return window_.show_without_focus(); }
    void hide() override { window_.hide(); }
    Result<> set_always_on_top(bool on) override { return window_.set_always_on_top(on); }
    Result<> set_click_through(bool on) override { return window_.set_click_through(on); }
    Result<> evaluate_script(std::string_view script) override;
    Result<> post_to_page(const std::string& message_json, std::function<void()> taken) override;

  private:
    void on_controller(Microsoft::WRL::ComPtr<webview2::ICoreWebView2Controller> controller);
    void configure_view();
    void fit_to_window();

    desktop::WindowOptions options_;
    std::string bridge_script_;
    webview::WindowEvents& events_;
    Microsoft::WRL::ComPtr<webview2::ICoreWebView2Controller> controller_;
    Microsoft::WRL::ComPtr<webview2::ICoreWebView2> view_;
    // Callbacks the engine may run after this window is gone hold only this.
    std::shared_ptr<Webview2Window*> self_ = std::make_shared<Webview2Window*>(this);
    // Last: its events reach the members above, from its constructor on.
    Win32Window window_;
};

}  // namespace pellora::platform::windows
