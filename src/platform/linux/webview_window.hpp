#pragma once
// One shell window: a GTK toplevel holding a webview with the page bridge.
// Loop thread only.
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "desktop/shell.hpp"
#include "platform/linux/gtk_object.hpp"
#include "platform/linux/script_reply.hpp"

namespace pellora::platform::gtk {

// The shell's own script world: page scripts cannot reach into it, so what its
// bridge script reports about its frame is the engine's word, not the page's.
inline constexpr const char* shell_world = "pellora-bridge";

// What a window reports to its shell. The callbacks may destroy the window
// (on_destroyed always does).
struct WindowEvents {
    std::function<void(const std::string& label)> on_page_committed;
    std::function<void(const std::string& label)> on_page_loaded;
    // Posted text of the script world, and where its answer goes (now or later).
    std::function<void(const std::string& label, std::string_view posted, ScriptReply reply)>
        on_invoke;
    std::function<void(const std::string& label)> on_destroyed;
};

class WebviewWindow {
  public:
    // Builds the window hidden and starts loading its page; `origins` are the
    // origins its main frame may navigate to besides the page's own.
    WebviewWindow(const desktop::WindowOptions& options, const std::vector<std::string>& origins,
                  std::span<const std::uint8_t> icon_rgba_32x32, const WindowEvents& events);
    ~WebviewWindow();
    WebviewWindow(const WebviewWindow&) = delete;
    WebviewWindow& operator=(const WebviewWindow&) = delete;

    const std::string& label() const { return options_.label; }
    GtkWindow* window() const { return GTK_WINDOW(window_.get()); }
    WebKitWebView* view() const { return view_.get(); }

    desktop::Size inner_size_physical() const;
    Result<> set_inner_size_logical(desktop::Size size);
    Result<> move_physical(Point top_left);
    Result<> show_without_focus();
    void hide();
    void set_keep_above(bool on);
    Result<> set_click_through(bool on);
    // In the page's world, or in the shell's own script world.
    void evaluate(std::string_view script, bool in_shell_world);

  private:
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*,
                                     WebKitPolicyDecisionType type, gpointer self);
    static gboolean on_message(WebKitUserContentManager*, JSCValue* value,
                               WebKitScriptMessageReply* reply, gpointer self);
    static void on_destroy(GtkWidget*, gpointer self);
    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
    static void on_realize(GtkWidget*, gpointer self);
    bool may_navigate(const char* uri) const;
    void apply_input_shape();
    void hold_fixed_size(desktop::Size size);

    desktop::WindowOptions options_;
    std::vector<std::string> origins_;
    WindowEvents events_;
    GObjectPtr<WebKitUserContentManager> content_;
    GObjectPtr<WebKitWebView> view_;
    GObjectPtr<GtkWidget> window_;
    bool destroyed_ = false;
    bool click_through_ = false;
};

// The origin of `uri` as the engine writes it ("null" for opaque ones).
std::string origin_of(const char* uri);

}  // namespace pellora::platform::gtk
