// Without an X display the shell reports why instead of starting.
#include <cstdlib>

#include <gtest/gtest.h>

#include "webview/webview_shell.hpp"

namespace pellora::test {
namespace {

TEST(WebviewNoDisplay, RunReturnsTheDisplayError) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    webview::ShellConfig config;
    desktop::WindowOptions main;
    main.label = "main";
    main.url = "http://127.0.0.1:9/";
    config.windows.push_back(main);
    bool started = false;
    desktop::ShellHooks hooks;
    hooks.on_startup = [&](desktop::Shell&) { started = true; };
    const auto ran = webview::run_webview_shell(config, hooks);
    ASSERT_FALSE(ran);
    EXPECT_TRUE(ran.error().starts_with("cannot open display")) << ran.error();
    EXPECT_FALSE(started);
}

}  // namespace
}  // namespace pellora::test
