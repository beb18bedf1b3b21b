#pragma once
// One shell window on GTK 3 + WebKitGTK: a toplevel holding a web view with the
// page bridge. Loop thread only.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/linux/gtk_object.hpp"
#include "webview/engine_window.hpp"

namespace pellora::platform::linux {

// The shell's own script world: page scripts cannot reach into it, so what its
// bridge script reports about its frame is the engine's word, not the page's.
inline constexpr const char* shell_world = "pellora-bridge";

class WebkitWindow final : public webview::EngineWindow {
  public:
    // Builds the window hidden and starts loading its page.
    WebkitWindow(const webview::WindowSetup& setup, std::span<const std::uint8_t> icon_rgba_32x32);
    ~WebkitWindow() override;
    WebkitWindow(const WebkitWindow&) = delete;
    WebkitWindow& operator=(const WebkitWindow&) = delete;

    const std::string& label() const { return options_.label; }

    desktop::Size inner_size_physical() const override;
    Result<desktop::Size> set_inner_size_logical(desktop::Size size) override;
    Result<> move_physical(Point top_left) override;
    Result<> show_without_focus() override;
    void hide() override;
    Result<> set_always_on_top(bool on) override;
    Result<> set_click_through(bool on) override;
    Result<> evaluate_script(std::string_view script) override;
    Result<> post_to_page(const std::string& message_json, std::function<void()> taken) override;

  private:
    GtkWindow* window() const { return GTK_WINDOW(window_.get()); }
    WebKitWebView* view() const { return view_.get(); }

    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*,
                                     WebKitPolicyDecisionType type, gpointer self);
    static gboolean on_message(WebKitUserContentManager*, JSCValue* value,
                               WebKitScriptMessageReply* reply, gpointer self);
    static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer self);
    static void on_destroy(GtkWidget*, gpointer self);
    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
    static void on_realize(GtkWidget*, gpointer self);
    void new_window_requested(WebKitNavigationAction* action);
    void apply_input_shape();
    void hold_fixed_size(desktop::Size size);
    // `done`, when given, runs once the page has run the script or cannot.
    void evaluate(std::string_view script, const char* world, std::function<void()> done);

    desktop::WindowOptions options_;
    webview::WindowEvents& events_;
    GObjectPtr<WebKitUserContentManager> content_;
    GObjectPtr<WebKitWebView> view_;
    GObjectPtr<GtkWidget> window_;
    bool destroyed_ = false;
    bool click_through_ = false;
};

// Script, for the shell's script world, that hands one bridge message to the page.
std::string page_receive_script(std::string_view message_json);

}  // namespace pellora::platform::linux
