#include <cstdlib>
#include <memory>

#include <gtk/gtk.h>

#include "platform/linux/webview_shell_gtk.hpp"
#include "platform/webview_shell.hpp"

namespace pellora::platform {

Result<> run_webview_shell(const ShellConfig& config, const desktop::ShellHooks& hooks) {
    // The overlay's click-through and stacking are X11 features.
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(nullptr, nullptr)) {
        const char* name = std::getenv("DISPLAY");
        return fail(std::string("cannot open display: ") + (name ? name : ""));
    }
    // Workers on threads of their own (helper output, language data, the update
    // check) may still reach the shell while the process ends. Once run() is
    // over it holds no windows, states or tasks and refuses new ones, so it is
    // deliberately never destroyed: a late call meets a closed shell, not freed memory.
    auto shell = std::make_unique<gtk::GtkShell>(config, hooks);
    auto result = shell->run();
    (void)shell.release();
    return result;
}

}  // namespace pellora::platform
