// The page commands as the app builds them: the table's rows over a flea host
// on a fake shell, with the outside world (browser, updater) recorded.
#include "app/commands.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/page_commands.hpp"
#include "support/fake_shell.hpp"
#include "support/flea_host_fixture.hpp"

namespace pellora::app {
namespace {

using nlohmann::json;

constexpr const char* service = "https://pellora.app";

// Which of the updater's operations a row ran.
std::string operation_name(updater::PageOperation operation) {
    if (operation == updater::page_check) return "check";
    if (operation == updater::page_download) return "download";
    if (operation == updater::page_install) return "install";
    if (operation == updater::page_download_and_install) return "download_and_install";
    return "another";
}
constexpr const char* dev = "http://localhost:3000";

class CommandTableTest : public ::testing::Test {
  protected:
    CommandTableTest() {
        test::FleaHostSetup setup;
        setup.helper =
            std::make_unique<flea_host::HelperLink>(std::make_unique<test::RecordingPipe>(pipe_));
        setup.files.config_dir = [] { return std::filesystem::path("/cfg"); };
        setup.files.replace_file = [this](const std::filesystem::path& path,
                                          std::string_view bytes) -> Result<> {
            saved_.push_back(path.string() + " " + std::string(bytes));
            return {};
        };
        host_ = test::make_flea_host(shell_, std::move(setup));
    }

    desktop::CommandOutcome call(std::string name, json args, std::string window = "main",
                                 std::string origin = dev) {
        std::optional<desktop::CommandOutcome> answer;
        // A reply left unanswered answers when it goes, so `answer` is always set.
        table_.dispatch(shell_,
                        {std::move(name), std::move(args), std::move(window), std::move(origin)},
                        desktop::Reply([&answer](desktop::CommandOutcome outcome) {
                            answer = std::move(outcome);
                        }));
        return std::move(*answer);
    }
    std::optional<test::FakeWindow> overlay() const {
        return shell_.window(desktop::overlay_window_label);
    }

    test::FakeShell shell_;
    const std::shared_ptr<test::PipeRecord> pipe_ = std::make_shared<test::PipeRecord>();
    std::vector<std::string> saved_, opened_, updater_;
    std::shared_ptr<flea_host::FleaHost> host_;
    flea_host::FleaHost* running_ = nullptr;  // what the table finds: none until set
    const CommandTable table_{page_commands(
        {[this] { return running_; }, [this](const std::string& url) { opened_.push_back(url); },
         [this](desktop::Shell&, updater::PageOperation operation) {
             updater_.push_back(operation_name(operation));
             return desktop::CommandOutcome(nlohmann::ordered_json(operation_name(operation)));
         },
         nullptr})};
};

TEST_F(CommandTableTest, EachCommandDoesItsWorkWithItsDecodedArguments) {
    EXPECT_EQ(call("flea_get_settings", json::object()).error(), "the flea tooltip is not running");
    running_ = host_.get();

    EXPECT_TRUE(call("open_external", {{"url", "https://example.org/a?b=1"}}).has_value());
    EXPECT_TRUE(call("open_external", {{"url", "file:///etc/passwd"}}).has_value());
    EXPECT_EQ(opened_, std::vector<std::string>{"https://example.org/a?b=1"});

    const auto settings = call("flea_get_settings", {{"ignored", 1}});
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->dump(), wire::settings_to_compact_json(wire::FleaSettings{}));
    // A hover delay the helper cannot use is stored as the nearest it can; the
    // answer is null, the stored record goes out as flea:settings.
    const auto stored =
        call("flea_set_settings",
             {{"settings", {{"enabled", true}, {"offsetX", -40}, {"hoverDelayMs", 10}}}});
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->is_null()) << stored->dump();
    const auto told = shell_.events_named("flea:settings");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].target, "*");
    EXPECT_EQ(told[0].payload,
              R"({"enabled":true,"autoHover":false,"hoverDelayMs":50,"scanVk":112,)"
              R"("anchor":"cursor","offsetX":-40,"offsetY":18})");
    EXPECT_EQ(host_->settings().offset_x, -40);
    EXPECT_EQ(host_->settings().hover_delay_ms, 50u);
    EXPECT_EQ(saved_, std::vector<std::string>{
                          (std::filesystem::path("/cfg") / "flea.json").string() +
                          " {\n  \"enabled\": true,\n  \"autoHover\": false,\n"
                          "  \"hoverDelayMs\": 50,\n  \"scanVk\": 112,\n  \"anchor\": \"cursor\",\n"
                          "  \"offsetX\": -40,\n  \"offsetY\": 18\n}"});
    ASSERT_TRUE(overlay());

    pipe_->clear();
    EXPECT_TRUE(call("flea_scan_now", json::object())->is_null());
    EXPECT_EQ(pipe_->lines(), std::vector<std::string>{"{\"t\":\"scan\"}\n"});

    EXPECT_TRUE(call("flea_overlay_resize", {{"width", 50}, {"height", 4294967295u}},
                     "flea-overlay", service)
                    ->is_null());
    EXPECT_EQ(overlay()->logical_size, (desktop::Size{120, 1200}));
    EXPECT_EQ(call("flea_overlay_resize", {{"width", 300}, {"height", 200}}).error(),
              "only the overlay may resize itself");

    EXPECT_TRUE(call("flea_overlay_set_interactive", {{"interactive", true}}));
    EXPECT_FALSE(overlay()->click_through);
    shell_.clear_events();
    EXPECT_TRUE(call("flea_overlay_hide", json::object(), "flea-overlay"));
    shell_.drain_loop();
    EXPECT_EQ(shell_.events_named("flea:hide").size(), 1u);
}

TEST_F(CommandTableTest, UpdaterCommandsAnswerLaterFromAThreadOfTheirOwn) {
    for (const char* name : {"check", "download", "install", "download_and_install"}) {
        std::promise<desktop::CommandOutcome> answered;
        table_.dispatch(shell_, {std::string("updater:") + name, {{"a", 1}}, "main", service},
                        desktop::Reply([&answered](desktop::CommandOutcome outcome) {
                            answered.set_value(std::move(outcome));
                        }));
        auto future = answered.get_future();
        ASSERT_EQ(future.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        EXPECT_EQ(future.get().value(), name);
    }
    // Each row runs its own operation.
    EXPECT_EQ(updater_,
              (std::vector<std::string>{"check", "download", "install", "download_and_install"}));
}

// A server that has not answered: every call made meanwhile waits for the one
// operation under way, on its one thread, or is refused.
TEST(UpdaterRows, OneOperationAtATimeWhoseAnswerEveryCallForItShares) {
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    std::atomic<int> operations = 0;
    const CommandTable table{page_commands(
        {{},
         {},
         [&operations, gate](desktop::Shell&,
                             updater::PageOperation operation) -> desktop::CommandOutcome {
             const int nth = ++operations;
             gate.wait();
             if (nth == 2) throw std::runtime_error("server went away");
             return nlohmann::ordered_json{{"asked", operation_name(operation)},
                                           {"operation", nth}};
         },
         nullptr})};
    test::FakeShell shell;
    std::mutex mutex;
    std::vector<desktop::CommandOutcome> answers;
    std::condition_variable answered;
    const auto dispatch = [&](const char* name) {
        table.dispatch(shell, {name, json::object(), "main", service},
                       desktop::Reply([&](desktop::CommandOutcome outcome) {
                           std::lock_guard lock(mutex);
                           answers.push_back(std::move(outcome));
                           answered.notify_all();
                       }));
    };
    const auto wait_for_answers = [&](std::size_t count) {
        std::unique_lock lock(mutex);
        return answered.wait_for(lock, std::chrono::seconds(20),
                                 [&] { return answers.size() >= count; });
    };

    constexpr std::size_t calls = 200;
    for (std::size_t i = 0; i < calls; ++i) dispatch("updater:check");
    // Another command is refused at once, the running one untouched.
    dispatch("updater:download_and_install");
    ASSERT_TRUE(wait_for_answers(1));
    {
        std::lock_guard lock(mutex);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].error(), "an update check is already running");
        answers.clear();
    }
    release.set_value();
    ASSERT_TRUE(wait_for_answers(calls));
    EXPECT_EQ(operations, 1);
    for (const auto& answer : answers) {
        ASSERT_TRUE(answer) << answer.error();
        EXPECT_EQ(*answer, (nlohmann::ordered_json{{"asked", "check"}, {"operation", 1}}));
    }

    // Once answered, a call starts a fresh operation; one that throws is an error.
    answers.clear();
    dispatch("updater:download");
    ASSERT_TRUE(wait_for_answers(1));
    EXPECT_EQ(answers[0].error(), "server went away");
    dispatch("updater:check");
    ASSERT_TRUE(wait_for_answers(2));
    EXPECT_EQ(answers[1].value(), (nlohmann::ordered_json{{"asked", "check"}, {"operation", 3}}));
}

TEST_F(CommandTableTest, NamesAreExactAndCaseSensitive) {
    running_ = host_.get();
    for (const char* name : {"Flea_scan_now", "flea_scan_now2", "flea_scan", "", "updater:Check",
                             "updater:", "shell:updater.check", "check"}) {
        const auto out = call(name, json::object());
        EXPECT_FALSE(out.has_value()) << name;
        EXPECT_EQ(out.error(), "command " + std::string(name) + " not found") << name;
    }
    EXPECT_TRUE(pipe_->lines().empty());
    EXPECT_TRUE(updater_.empty());
}

TEST_F(CommandTableTest, ArgumentErrorsNameCommandAndKeyAndRunNothing) {
    running_ = host_.get();
    const struct {
        const char* name;
        json args;
        const char* key;
    } cases[] = {
        {"open_external", json::object(), "url"},
        {"open_external", {{"url", nullptr}}, "url"},
        {"open_external", {{"url", 5}}, "url"},
        {"flea_set_settings", {{"settings", {{"hoverDelayMs", -5}}}}, "settings"},
        {"flea_set_settings", {{"settings", {{"anchor", "left"}}}}, "settings"},
        {"flea_set_settings", {{"settings", "{}"}}, "settings"},
        {"flea_overlay_resize", {{"width", -1}, {"height", 100}}, "width"},
        {"flea_overlay_resize", {{"width", 300.5}, {"height", 100}}, "width"},
        {"flea_overlay_resize", {{"width", 300}, {"height", 4294967296}}, "height"},
        {"flea_overlay_resize", {{"width", "300"}, {"height", 100}}, "width"},
        {"flea_overlay_resize", {{"width", 300}}, "height"},
        {"flea_overlay_set_interactive", {{"interactive", 1}}, "interactive"},
        {"flea_overlay_set_interactive", json::array(), "interactive"},
    };
    for (const auto& c : cases) {
        const auto out = call(c.name, c.args, "flea-overlay");
        EXPECT_FALSE(out.has_value()) << c.name << " " << c.args;
        EXPECT_NE(out.error().find(c.name), std::string::npos) << out.error();
        EXPECT_NE(out.error().find(c.key), std::string::npos) << out.error();
    }
    EXPECT_TRUE(opened_.empty());
    EXPECT_TRUE(saved_.empty());
    EXPECT_FALSE(overlay());
}

// Who may call at all is the bridge's one check before the table (bridge_rules_test,
// webview_core_test); the table narrows the updater's rows to the main window.
TEST_F(CommandTableTest, UpdaterRowsAnswerTheMainWindowOnly) {
    running_ = host_.get();
    const struct {
        const char* name;
        const char* window;
        bool allowed;
    } cases[] = {
        {"flea_scan_now", "main", true},          {"flea_scan_now", "flea-overlay", true},
        {"updater:check", "main", true},          {"updater:download_and_install", "main", true},
        {"updater:check", "flea-overlay", false}, {"updater:install", "other", false},
        {"updater:download", "Main", false},
    };
    for (const auto& c : cases) {
        pipe_->clear();
        updater_.clear();
        std::promise<desktop::CommandOutcome> answered;
        table_.dispatch(shell_, {c.name, json::object(), c.window, service},
                        desktop::Reply([&answered](desktop::CommandOutcome outcome) {
                            answered.set_value(std::move(outcome));
                        }));
        auto future = answered.get_future();
        ASSERT_EQ(future.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        const auto out = future.get();
        EXPECT_EQ(out.has_value(), c.allowed) << c.name << " " << c.window;
        EXPECT_EQ(pipe_->lines().size() + updater_.size(), c.allowed ? 1u : 0u) << c.name;
        if (!c.allowed) {
            EXPECT_EQ(out.error(), "command " + std::string(c.name) +
                                       " is not allowed for window \"" + c.window +
                                       "\" at origin " + service);
        }
    }
}

}  // namespace
}  // namespace pellora::app
