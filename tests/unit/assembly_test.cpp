// The assembled page commands: what the hooks run where.
#include "app/assembly.hpp"

#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace pellora::app
