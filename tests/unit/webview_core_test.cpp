// The shell's core over a stand-in engine, for every engine at once: what a
// page's message costs before it is trusted, how events wait for a page that is
// slow to take them, and where a page may take the user.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "webview/bridge_limits.hpp"
#include "webview/bridge_messages.hpp"
#include "webview/webview_core.hpp"

namespace pellora::webview {
namespace {

using nlohmann::json;

class QueuedLoop final : public LoopPort {
  public:
    bool post(std::function<void()> task) override {
        if (closed_) return false;
        tasks.push_back(std::move(task));
        return true;
    }
    bool closed() const override { return closed_; }
    void close() override { closed_ = true; }
    std::vector<std::function<void()>> tasks;

  private:
    bool closed_ = false;
};

// Records what reaches the page; the page takes a message when the test says so.
class StandInWindow final : public EngineWindow {
  public:
    desktop::Size inner_size_physical() const override { return {300, 200}; }
    Result<desktop::Size> set_inner_size_logical(desktop::Size size) override {
        sizes.push_back(size);
        return size;
    }
    Result<> move_physical(Point) override { return {}; }
    Result<> show_without_focus() override { return {}; }
    void hide() override {}
    Result<> set_always_on_top(bool) override { return {}; }
    Result<> set_click_through(bool) override { return {}; }
    Result<> evaluate_script(std::string_view) override { return {}; }
    Result<> post_to_page(const std::string& message, std::function<void()> taken) override {
        posted.push_back(message);
        if (taken) untaken.push_back(std::move(taken));
        return {};
    }
    // The page takes everything out so far, which may send more.
    void take_all() {
        auto now = std::move(untaken);
        untaken.clear();
        for (auto& taken : now) taken();
    }
    std::vector<std::string> posted;
    std::vector<std::function<void()>> untaken;
    std::vector<desktop::Size> sizes;
};

class StandInCore final : public WebviewCore {
  public:
    StandInCore(const ShellConfig& config, const desktop::ShellHooks& hooks)
        : WebviewCore(config, hooks, std::make_shared<QueuedLoop>(), "(receive) => null") {}
    ~StandInCore() override { close(); }
    std::map<std::string, StandInWindow*> windows;
    std::optional<Rect> monitor_containing(Point) override { return std::nullopt; }
    std::optional<Rect> primary_monitor() override { return std::nullopt; }

  private:
    Result<std::unique_ptr<EngineWindow>> open_window(const WindowSetup& setup) override {
        auto window = std::make_unique<StandInWindow>();
        windows[setup.options.label] = window.get();
        return std::unique_ptr<EngineWindow>(std::move(window));
    }
    void run_loop() override {}
    void quit_loop() override {}
};

constexpr const char* granted = "https://pellora.test";
constexpr const char* overlay = "flea-overlay";

struct CoreFixture {
    CoreFixture() {
        config.grants.origins = {granted};
        hooks.dispatch = [this](desktop::Shell&, const desktop::CommandCall& call,
                                const desktop::Reply& reply) {
            dispatched.push_back(call.name);
            reply(desktop::CommandOutcome(json("done")));
        };
        config.open_in_browser = [this](const std::string& url) { opened.push_back(url); };
        for (const char* label : {overlay, "other"}) {
            desktop::WindowOptions options;
            options.label = label;
            options.url = std::string(granted) + "/" + label;
            EXPECT_TRUE(core.create_window(options));
        }
    }
    // The answers the page got, as text.
    std::vector<std::string> post(const std::string& label, const std::string& origin,
                                  const std::string& message) {
        std::vector<std::string> answers;
        core.page_message(label, origin, message,
                          [&answers](const std::string& text) { answers.push_back(text); });
        return answers;
    }
    void listen(const std::string& event) {
        const auto answers = post(overlay, granted,
                                  nlohmann::ordered_json{{"kind", "call"},
                                                         {"id", 1},
                                                         {"cmd", "shell:event.listen"},
                                                         {"args", {{"event", event}}}}
                                      .dump());
        ASSERT_EQ(answers.size(), 1u);
        ASSERT_TRUE(json::parse(answers[0])["ok"].get<bool>()) << answers[0];
    }

    ShellConfig config;
    desktop::ShellHooks hooks;
    std::vector<std::string> dispatched;
    std::vector<std::string> opened;  // in the browser
    StandInCore core{config, hooks};
};

std::string refusal(std::uint64_t id, const std::string& error) {
    return reply_message(id, fail(error));
}

TEST(WebviewCore, ACallerTheGrantsRefuseOrAnOversizedCallIsAnsweredUnread) {
    // Past the head these are not JSON at all: a parse would fail and answer nothing.
    const std::string unparseable_20mb =
        R"({"kind":"call","id":5,"cmd":"flea_get_settings","args":{"a":")" +
        std::string(20 << 20, '0');
    const std::string oversized_but_valid = nlohmann::ordered_json{
        {"kind", "call"},
        {"id", 6},
        {"cmd", "x"},
        {"args",
         {{"a", std::string(1 << 20, 'a')}}}}.dump();
    struct Case {
        const char* name;
        std::string window;
        std::string origin;
        std::string message;
        std::vector<std::string> answers;
    };
    const Case cases[] = {
        {"a foreign origin",
         overlay,
         "https://evil.test",
         unparseable_20mb,
         {refusal(5, R"(command not allowed from origin "https://evil.test")")}},
        {"an opaque origin",
         overlay,
         "null",
         unparseable_20mb,
         {refusal(5, R"(command not allowed from origin "null")")}},
        {"a window without the bridge",
         "other",
         granted,
         unparseable_20mb,
         {refusal(5, R"(command not allowed in window "other")")}},
        {"a granted page over the cap",
         overlay,
         granted,
         oversized_but_valid,
         {refusal(6, std::string(too_large_message))}},
        {"no call number at the head",
         overlay,
         "https://evil.test",
         R"({"cmd":"x","kind":"call","id":7})",
         {}},
        {"a granted page's call",
         overlay,
         granted,
         R"({"kind":"call","id":8,"cmd":"test_echo","args":{}})",
         {R"({"kind":"reply","id":8,"ok":true,"value":"done"})"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CoreFixture f;
        EXPECT_EQ(f.post(c.window, c.origin, c.message), c.answers);
        const bool reaches_app =
            c.answers.size() == 1 && c.answers[0].find("\"ok\":true") != std::string::npos;
        EXPECT_EQ(f.dispatched.size(), reaches_app ? 1u : 0u);
    }
}

TEST(WebviewCore, ACallRefusedUnreadIsSaidOncePerWindow) {
    // An engine that can refuses these before they cross; the shell says when one did not.
    const std::string oversized =
        R"({"kind":"call","id":5,"cmd":"x","args":{"a":")" + std::string(2 << 20, '0') + R"("}})";
    CoreFixture f;
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) {
        f.post(overlay, granted, oversized);
        f.post(overlay, "https://evil.test", oversized);
        f.post("other", granted, oversized);
    }
    f.post(overlay, granted, R"({"kind":"call","id":8,"cmd":"test_echo","args":{}})");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "window \"flea-overlay\": a page call reached the shell and was refused unread: a "
              "call may carry at most 1 MiB (said once per window)\n"
              "window \"other\": a page call reached the shell and was refused unread: command "
              "not allowed in window \"other\" (said once per window)\n");
}

TEST(WebviewCore, ABusyPageGetsAFewEventsAtATimeAndOnlyTheLatestState) {
    CoreFixture f;
    f.listen("flea:scan");
    f.listen("flea:hide");
    f.listen("flea:error");
    auto& page = *f.core.windows[overlay];
    // A helper flooding hide events and scans, with an error among them.
    for (int i = 0; i < 10'000; ++i) {
        ASSERT_TRUE(f.core.emit_state_to(overlay, i % 2 ? "flea:hide" : "flea:scan",
                                         json{{"n", i}}.dump()));
        if (i == 5000) {
            ASSERT_TRUE(f.core.emit_to(overlay, "flea:error", R"({"e":1})"));
        }
    }
    EXPECT_EQ(page.posted.size(), PageOutbox::max_in_flight);
    page.take_all();
    page.take_all();
    page.take_all();
    const auto events = [&] {
        std::vector<std::string> out;
        for (const auto& text : page.posted) {
            const auto message = json::parse(text);
            out.push_back(message["event"].get<std::string>() + " " + message["payload"].dump());
        }
        return out;
    }();
    // Every event that is not a state arrives, in order; of the states waiting
    // in a row only the last one does, and none overtakes the error.
    const std::vector<std::string> after_the_first(events.begin() + PageOutbox::max_in_flight,
                                                   events.end());
    EXPECT_EQ(after_the_first,
              (std::vector<std::string>{R"(flea:scan {"n":5000})", R"(flea:error {"e":1})",
                                        R"(flea:hide {"n":9999})"}));
    EXPECT_TRUE(page.untaken.size() <= 3);
}

TEST(WebviewCore, AFloodOfOrdinaryEventsWaitsBoundedAndTheLagIsReportedOnce) {
    CoreFixture f;
    f.listen("flea:tally");
    auto& page = *f.core.windows[overlay];
    testing::internal::CaptureStderr();
    for (int i = 0; i < 100'000; ++i)
        ASSERT_TRUE(f.core.emit_to(overlay, "flea:tally", json{{"n", i}}.dump()));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said,
              "window \"flea-overlay\": the page is 1024 events behind; newer events are dropped "
              "until it catches up, all but the latest state\n");
    for (int round = 0; round < 1000 && !page.untaken.empty(); ++round) page.take_all();
    ASSERT_EQ(page.posted.size(), PageOutbox::max_in_flight + PageOutbox::max_waiting);
    for (std::size_t i = 0; i < page.posted.size(); ++i)
        ASSERT_EQ(json::parse(page.posted[i])["payload"]["n"], i) << "the first ones, in order";
}

TEST(WebviewCore, ANewDocumentDropsWhatWaitedForTheOldOne) {
    CoreFixture f;
    f.listen("flea:error");
    auto& page = *f.core.windows[overlay];
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(f.core.emit_to(overlay, "flea:error", "{}"));
    ASSERT_EQ(page.posted.size(), PageOutbox::max_in_flight);
    EXPECT_TRUE(f.post(overlay, granted, R"({"kind":"hello"})").empty());
    page.take_all();
    EXPECT_EQ(page.posted.size(), PageOutbox::max_in_flight);
    // The new document listens and gets its events at once.
    f.listen("flea:error");
    ASSERT_TRUE(f.core.emit_to(overlay, "flea:error", "{}"));
    EXPECT_EQ(page.posted.size(), PageOutbox::max_in_flight + 1);
}

TEST(WebviewCore, APageGoesOnlyToItsOwnOriginAndTheGrants) {
    CoreFixture f;
    desktop::WindowOptions elsewhere;
    elsewhere.label = "elsewhere";
    elsewhere.url = "https://Docs.Example:443/start";
    ASSERT_TRUE(f.core.create_window(elsewhere));
    const struct {
        const char* window;
        const char* url;
        bool allowed;
    } cases[] = {
        {overlay, "https://pellora.test/page?x=1", true},
        {overlay, "https://pellora.test:443/", true},
        {overlay, "http://pellora.test/", false},
        {overlay, "https://pellora.test:8443/", false},
        {overlay, "https://docs.example/other", false},
        {overlay, "about:blank", false},
        {overlay, "", false},
        {"elsewhere", "https://docs.example/other", true},
        {"elsewhere", "https://pellora.test/", true},
        {"elsewhere", "https://evil.test/", false},
        {"no such window", "https://pellora.test/", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(f.core.may_navigate(c.window, c.url), c.allowed) << c.window << " " << c.url;
    // A window that is gone takes its origins with it.
    ASSERT_TRUE(f.core.destroy_window("elsewhere"));
    EXPECT_FALSE(f.core.may_navigate("elsewhere", "https://docs.example/other"));
}

TEST(WebviewCore, OnlyAnotherSitesPageTheUserAskedForOpensAndInTheBrowser) {
    const std::string page = std::string(granted) + "/main";
    const struct {
        const char* url;
        bool user_initiated;
        bool opens;
    } cases[] = {
        {"https://docs.example/guide", true, true},
        {"http://pellora.test/", true, true},  // another origin: another scheme
        {"https://docs.example/guide", false, false},
        {"https://pellora.test/second", true, false},
        {"https://PELLORA.test:443/", true, false},
        {"mailto:someone@example.com", true, false},
        {"javascript:alert(1)", true, false},
        {"data:text/html,hello", true, false},
        {"", true, false},
    };
    for (const auto& c : cases) {
        CoreFixture f;
        f.core.new_window_requested(overlay, c.url, page, c.user_initiated);
        EXPECT_EQ(f.opened, c.opens ? std::vector<std::string>{c.url} : std::vector<std::string>{})
            << c.url << " " << c.user_initiated;
        EXPECT_EQ(f.core.windows.size(), 2u);  // no window of its own, either way
    }
}

TEST(WebviewCore, ASizeThatIsNotPositiveNeverReachesTheEngine) {
    CoreFixture f;
    auto& window = *f.core.windows[overlay];
    for (const desktop::Size size : {desktop::Size{0, 10}, desktop::Size{10, 0},
                                     desktop::Size{-5, 10}, desktop::Size{10, -1}}) {
        const auto set = f.core.set_inner_size_logical(overlay, size);
        ASSERT_FALSE(set);
        EXPECT_EQ(set.error(), "window size must be positive");
    }
    EXPECT_TRUE(window.sizes.empty());
    EXPECT_EQ(f.core.set_inner_size_logical(overlay, {320, 90}).value(), (desktop::Size{320, 90}));
    EXPECT_EQ(f.core.set_inner_size_logical("none", {320, 90}).error(),
              R"(no window labelled "none")");
}

}  // namespace
}  // namespace pellora::webview
