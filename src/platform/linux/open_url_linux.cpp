#include <gio/gio.h>

#include "platform/open_url.hpp"

namespace pellora::platform {

void open_in_browser(const std::string& url) {
    // GIO starts the default handler for the scheme with the URL as one argument.
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
        g_clear_error(&error);
    }
}

}  // namespace pellora::platform

// Named by the link options of pellora_platform (see cmake/Linux.cmake).
extern "C" void pellora_link_open_url() {}
