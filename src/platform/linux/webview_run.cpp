#include <cstdlib>

#include <gtk/gtk.h>

#include "platform/linux/webview_shell_gtk.hpp"
#include "platform/webview_shell.hpp"

namespace pellora::platform {

std::optional<std::string> run_webview_shell(const ShellConfig& config,
                                             const app::ShellHooks& hooks) {
    // The overlay's click-through and stacking are X11 features.
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(nullptr, nullptr)) {
        const char* name = std::getenv("DISPLAY");
        return std::string("cannot open display: ") + (name ? name : "");
    }
    gtk::GtkShell shell(config, hooks);
    return shell.run();
}

}  // namespace pellora::platform
