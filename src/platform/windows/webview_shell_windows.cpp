#include "platform/webview_shell.hpp"

namespace pellora::platform {

// The WebView2 shell is still to come; until then the shell role says so and ends.
Result<> run_webview_shell(const ShellConfig&, const desktop::ShellHooks&) {
    return fail("the WebView2 shell is not part of this build");
}

}  // namespace pellora::platform
