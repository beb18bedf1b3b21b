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

struct WorkerState {};

TEST(WebviewShellEnd, LateCallsFromWorkersMeetAClosedShell) {
    prepare_webview_environment();
    PageServer site;
    site.write_page("page.html", "<!doctype html><body>page");
    const auto config = main_page_config(site, "page.html");

    std::weak_ptr<WorkerState> state;
    std::promise<void> ended;
    std::future<std::tuple<app::Status, bool, bool>> late;
    app::ShellHooks hooks;
    hooks.on_startup = [&](app::Shell& shell) {
        auto made = std::make_shared<WorkerState>();
        state = made;
        shell.manage(std::move(made));
        late = std::async(std::launch::async, [&shell, ended = ended.get_future()] {
            ended.wait();
            const auto emitted = shell.emit_all("test:late", "null");
            bool refused = false;
            try {
                shell.call_on_loop([] { return 1; });
            } catch (const std::future_error&) {
                refused = true;
            }
            return std::tuple{emitted, refused, shell.state<WorkerState>() == nullptr};
        });
        shell.exit();
    };

    ASSERT_EQ(platform::run_webview_shell(config, hooks), std::nullopt);
    EXPECT_TRUE(state.expired()) << "the shell's states outlived its loop";
    ended.set_value();
    const auto [emitted, refused, no_state] = late.get();
    EXPECT_EQ(emitted, "the shell has ended");
    EXPECT_TRUE(refused) << "a task posted after the end must not be waited for";
    EXPECT_TRUE(no_state);
}

}  // namespace
}  // namespace pellora::test
