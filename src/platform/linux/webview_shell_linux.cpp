// The web view shell on GTK 3 + WebKitGTK: the engine's primitives under the
// shared core (webview/webview_core.hpp).
#include <cstdlib>
#include <memory>

#include <gtk/gtk.h>

#include "platform/linux/gtk_loop.hpp"
#include "platform/linux/gtk_monitors.hpp"
#include "platform/linux/webkit_window.hpp"
#include "webview/webview_core.hpp"
#include "webview/webview_shell.hpp"

namespace pellora::embedded {
extern const std::string_view webkit_bridge_connect_js;
}  // namespace pellora::embedded

namespace pellora::platform::linux {
namespace {

struct MainLoopUnref {
    void operator()(GMainLoop* loop) const {
        if (loop) g_main_loop_unref(loop);
    }
};

class GtkShell final : public webview::WebviewCore {
  public:
    GtkShell(const webview::ShellConfig& config, const desktop::ShellHooks& hooks)
        : WebviewCore(config, hooks, std::make_shared<LoopQueue>(),
                      embedded::webkit_bridge_connect_js) {}
    ~GtkShell() override { close(); }

    std::optional<Rect> monitor_containing(Point physical) override {
        return linux::monitor_containing(physical);
    }
    std::optional<Rect> primary_monitor() override { return linux::primary_monitor(); }

  private:
    Result<std::unique_ptr<webview::EngineWindow>> open_window(
        const webview::WindowSetup& setup) override {
        return std::unique_ptr<webview::EngineWindow>(
            std::make_unique<WebkitWindow>(setup, config().icon_rgba_32x32));
    }
    void run_loop() override { g_main_loop_run(loop_.get()); }
    void quit_loop() override { g_main_loop_quit(loop_.get()); }

    std::unique_ptr<GMainLoop, MainLoopUnref> loop_{g_main_loop_new(nullptr, FALSE)};
};

}  // namespace
}  // namespace pellora::platform::linux

namespace pellora::webview {

Result<> run_webview_shell(const ShellConfig& config, const desktop::ShellHooks& hooks) {
    // The overlay's click-through and stacking are X11 features.
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(nullptr, nullptr)) {
        const char* name = std::getenv("DISPLAY");
        return fail(std::string("cannot open display: ") + (name ? name : ""));
    }
    auto result =
        WebviewCore::run_for_good(std::make_unique<platform::linux::GtkShell>(config, hooks));
    // Let the toolkit take the windows off the screen before returning.
    for (int i = 0; i < 100 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
    return result;
}

}  // namespace pellora::webview
