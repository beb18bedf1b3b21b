// The assembled page commands: what the hooks run where.
#include "app/assembly.hpp"

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "app/updater/operation_guard.hpp"
#include "support/fake_shell.hpp"

namespace pellora::app {
namespace {

using namespace std::chrono_literals;

struct Answer {
    std::promise<desktop::CommandOutcome> promise;
    std::future<desktop::CommandOutcome> future = promise.get_future();
    desktop::Reply reply() {
        return desktop::Reply(
            [this](desktop::CommandOutcome outcome) { promise.set_value(std::move(outcome)); });
    }
};

TEST(Assembly, UpdaterCommandsRunOffTheLoopAndLeaveOtherCallsFree) {
    const AppConfig config = build_app_config();
    std::promise<void> release;
    std::promise<std::thread::id> ran_on;
    AppServices services;
    services.updater_command = [gate = release.get_future().share(), &ran_on](
                                   desktop::Shell&,
                                   updater::PageOperation operation) -> desktop::CommandOutcome {
        ran_on.set_value(std::this_thread::get_id());
        // A server that has not answered yet (bounded, so a command run on the
        // loop thread fails the test instead of hanging it).
        gate.wait_for(20s);
        return nlohmann::ordered_json{{"checks", operation == updater::page_check}};
    };
    const desktop::ShellHooks hooks = make_shell_hooks(config, {}, std::move(services));
    test::FakeShell shell;
    const std::string origin = config.grants.origins.front();

    Answer check;
    hooks.dispatch(shell, {"updater:check", nlohmann::json::object(), "main", origin},
                   check.reply());
    EXPECT_NE(ran_on.get_future().get(), std::this_thread::get_id());
    // The loop is free meanwhile: another call is answered at once.
    Answer other;
    hooks.dispatch(shell, {"flea_get_settings", nlohmann::json::object(), "main", origin},
                   other.reply());
    ASSERT_EQ(other.future.wait_for(0s), std::future_status::ready);
    EXPECT_EQ(other.future.get().error(), "the flea tooltip is not running");
    EXPECT_EQ(check.future.wait_for(0s), std::future_status::timeout);

    release.set_value();
    ASSERT_EQ(check.future.wait_for(20s), std::future_status::ready);
    const auto answered = check.future.get();
    ASSERT_TRUE(answered) << answered.error();
    EXPECT_EQ(*answered, (nlohmann::ordered_json{{"checks", true}}));
}

// The update check at start-up and a page's updater commands share one guard:
// while the one runs, the other can neither download nor install.
TEST(Assembly, TheUpdateCheckAtStartUpAndThePagesUpdaterCommandsRunOneAtATime) {
    const AppConfig config = build_app_config();
    std::promise<void> release;
    std::promise<std::thread::id> startup_ran_on;
    std::atomic<int> page_operations = 0;
    AppServices services;
    services.startup_update = [gate = release.get_future().share(),
                               &startup_ran_on](desktop::Shell&) {
        startup_ran_on.set_value(std::this_thread::get_id());
        gate.wait_for(20s);  // the user has not answered the prompt yet
    };
    services.updater_command = [&page_operations](desktop::Shell&, updater::PageOperation) {
        ++page_operations;
        return desktop::CommandOutcome();
    };
    const desktop::ShellHooks hooks = make_shell_hooks(config, {}, std::move(services));
    test::FakeShell shell;
    const std::string origin = config.grants.origins.front();

    hooks.on_startup(shell);
    EXPECT_NE(startup_ran_on.get_future().get(), std::this_thread::get_id()) << "off the loop";
    for (const char* command :
         {"updater:check", "updater:download", "updater:install", "updater:download_and_install"}) {
        Answer answer;
        hooks.dispatch(shell, {command, nlohmann::json::object(), "main", origin}, answer.reply());
        ASSERT_EQ(answer.future.wait_for(20s), std::future_status::ready) << command;
        EXPECT_EQ(answer.future.get().error(), updater::updater_busy_text) << command;
    }
    EXPECT_EQ(page_operations, 0);

    // Once it is done, the page's commands run again.
    release.set_value();
    const bool ran = [&] {
        for (int i = 0; i < 2000; ++i) {
            Answer answer;
            hooks.dispatch(shell, {"updater:check", nlohmann::json::object(), "main", origin},
                           answer.reply());
            if (answer.future.wait_for(20s) == std::future_status::ready && answer.future.get())
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }();
    EXPECT_TRUE(ran);
    EXPECT_EQ(page_operations, 1);
}

}  // namespace
}  // namespace pellora::app
