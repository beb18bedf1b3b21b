// Workers on their own threads outlive the shell's loop: what they ask of the
// shell after it ended must be refused cleanly, never reach freed memory.
#include <future>
#include <memory>
#include <tuple>

#include <gtest/gtest.h>

#include "functional/webview_harness.hpp"
#include "support/page_server.hpp"

namespace pellora::test {
namespace {

TEST(WebviewShellEnd, LateCallsFromWorkersMeetAClosedShell) {
    prepare_webview_environment();
    PageServer site;
    site.write_page("page.html", "<!doctype html><body>page");
    const auto config = main_page_config(site, "page.html");

    std::promise<void> ended;
    std::future<std::tuple<Result<>, bool>> late;
    desktop::ShellHooks hooks;
    hooks.on_startup = [&](desktop::Shell& shell) {
        late = std::async(std::launch::async, [&shell, ended = ended.get_future()] {
            ended.wait();
            const auto emitted = shell.emit_all("test:late", "null");
            bool refused = false;
            try {
                shell.call_on_loop([] { return 1; });
            } catch (const std::future_error&) {
                refused = true;
            }
            return std::tuple{emitted, refused};
        });
        shell.exit();
    };

    const auto ran = webview::run_webview_shell(config, hooks);
    ASSERT_TRUE(ran) << ran.error();
    ended.set_value();
    const auto [emitted, refused] = late.get();
    ASSERT_FALSE(emitted);
    EXPECT_EQ(emitted.error(), "the shell has ended");
    EXPECT_TRUE(refused) << "a task posted after the end must not be waited for";
}

}  // namespace
}  // namespace pellora::test
