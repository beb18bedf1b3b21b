#pragma once
// Runs the real webview shell in-process on the test's own X server, with a
// scenario on a second thread that ends the shell when it is done.
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/page_server.hpp"
#include "support/webview_environment.hpp"
#include "webview/webview_shell.hpp"

namespace pellora::test {

inline desktop::WindowOptions page_window(std::string label, std::string url) {
    desktop::WindowOptions options;
    options.label = std::move(label);
    options.url = std::move(url);
    options.title = "Pellora test " + options.label;
    options.width = 400;
    options.height = 300;
    return options;
}

// One window, "main", showing `page` of `site`, the only origin allowed.
inline webview::ShellConfig main_page_config(const PageServer& site, const std::string& page) {
    webview::ShellConfig config;
    config.windows = {page_window("main", site.origin() + "/" + page)};
    config.grants.origins = {site.origin()};
    return config;
}

// Runs the shell; `scenario` runs on its own thread once the start-up hook ran,
// and the shell exits when it returns.
inline void run_shell(const webview::ShellConfig& config, desktop::ShellHooks hooks,
                      std::function<void(desktop::Shell&)> scenario) {
    prepare_webview_environment();
    std::thread driver;
    auto startup = hooks.on_startup;
    hooks.on_startup = [&](desktop::Shell& shell) {
        if (startup) startup(shell);
        driver = std::thread([&shell, &scenario] {
            scenario(shell);
            shell.exit();
        });
    };
    const auto ran = webview::run_webview_shell(config, hooks);
    if (driver.joinable()) driver.join();
    EXPECT_TRUE(ran) << ran.error();
}

}  // namespace pellora::test
