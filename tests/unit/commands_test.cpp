#include "app/commands.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace pellora::app {
namespace {

using nlohmann::json;

constexpr const char* service = "https://pellora.app";
constexpr const char* dev = "http://localhost:3000";

// Records which command ran with what.
struct Recorder {
    std::vector<std::string> calls;

    PageCommands commands() {
        PageCommands c;
        c.open_external = [this](const std::string& url) { return note("open_external " + url); };
        c.flea_get_settings = [this] { return note("flea_get_settings"); };
        c.flea_set_settings = [this](const flea::FleaSettings& s) {
            return note("flea_set_settings " + flea::settings_to_compact_json(s));
        };
        c.flea_scan_now = [this] { return note("flea_scan_now"); };
        c.flea_overlay_hide = [this] { return note("flea_overlay_hide"); };
        c.flea_overlay_resize = [this](std::string_view window, std::uint32_t w, std::uint32_t h) {
            return note("flea_overlay_resize " + std::string(window) + " " + std::to_string(w) +
                        "x" + std::to_string(h));
        };
        c.flea_overlay_set_interactive = [this](bool on) {
            return note(std::string("flea_overlay_set_interactive ") + (on ? "true" : "false"));
        };
        c.updater = [this](std::string_view name, const json&, const desktop::Reply& reply) {
            reply(note("updater " + std::string(name)));
        };
        return c;
    }
    desktop::CommandOutcome note(std::string what) {
        calls.push_back(std::move(what));
        return desktop::CommandOutcome();
    }
};

class DispatchTest : public ::testing::Test {
  protected:
    desktop::CommandOutcome call(std::string name, json args, std::string window = "main",
                                 std::string origin = dev) {
        std::optional<desktop::CommandOutcome> answer;
        // A reply left unanswered answers when it goes, so `answer` is always set.
        dispatcher_.dispatch(
            {std::move(name), std::move(args), std::move(window), std::move(origin)},
            desktop::Reply(
                [&answer](desktop::CommandOutcome outcome) { answer = std::move(outcome); }));
        return std::move(*answer);
    }
    Recorder recorder_;
    CommandDispatcher dispatcher_{desktop::Grants{{service, dev}}, recorder_.commands()};
};

TEST_F(DispatchTest, RunsEachCommandWithDecodedArguments) {
    const json empty = json::object();
    EXPECT_TRUE(call("open_external", {{"url", "https://example.org/a?b=1"}}).has_value());
    EXPECT_TRUE(call("flea_get_settings", {{"ignored", 1}}).has_value());
    EXPECT_TRUE(call("flea_set_settings", {{"settings", {{"enabled", true}, {"offsetX", -40}}}})
                    .has_value());
    EXPECT_TRUE(call("flea_scan_now", empty).has_value());
    EXPECT_TRUE(call("flea_overlay_hide", empty, "flea-overlay", service).has_value());
    EXPECT_TRUE(
        call("flea_overlay_resize", {{"width", 50}, {"height", 4294967295u}}, "flea-overlay")
            .has_value());
    EXPECT_TRUE(call("flea_overlay_set_interactive", {{"interactive", true}}).has_value());
    EXPECT_TRUE(call("updater:check", empty, "main", service).has_value());
    EXPECT_EQ(
        recorder_.calls,
        (std::vector<std::string>{
            "open_external https://example.org/a?b=1", "flea_get_settings",
            R"(flea_set_settings {"enabled":true,"autoHover":false,"hoverDelayMs":180,"scanVk":112,"anchor":"cursor","offsetX":-40,"offsetY":18})",
            "flea_scan_now", "flea_overlay_hide", "flea_overlay_resize flea-overlay 50x4294967295",
            "flea_overlay_set_interactive true", "updater check"}));
}

TEST_F(DispatchTest, NamesAreExactAndCaseSensitive) {
    for (const char* name : {"Flea_scan_now", "flea_scan_now2", "flea_scan", "", "updater:Check",
                             "updater:", "shell:updater.check"}) {
        const auto out = call(name, json::object());
        EXPECT_FALSE(out.has_value()) << name;
        EXPECT_EQ(out.error(), "command " + std::string(name) + " not found") << name;
    }
    EXPECT_TRUE(recorder_.calls.empty());
}

TEST_F(DispatchTest, ArgumentErrorsNameCommandAndKeyAndRunNothing) {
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
        const auto out = call(c.name, c.args);
        EXPECT_FALSE(out.has_value()) << c.name << " " << c.args;
        EXPECT_NE(out.error().find(c.name), std::string::npos) << out.error();
        EXPECT_NE(out.error().find(c.key), std::string::npos) << out.error();
    }
    EXPECT_TRUE(recorder_.calls.empty());
}

TEST_F(DispatchTest, RefusesWindowsAndOriginsOutsideTheGrants) {
    const struct {
        const char* name;
        const char* window;
        const char* origin;
        bool allowed;
    } cases[] = {
        {"flea_scan_now", "main", service, true},
        {"flea_scan_now", "flea-overlay", dev, true},
        {"flea_scan_now", "other", service, false},
        {"flea_scan_now", "main", "https://evil.example", false},
        {"flea_scan_now", "main", "http://localhost:3001", false},
        {"flea_scan_now", "main", "http://127.0.0.1:3000", false},
        {"flea_scan_now", "main", "http://pellora.app", false},
        {"flea_scan_now", "main", "null", false},
        {"updater:check", "main", service, true},
        {"updater:download_and_install", "main", dev, true},
        {"updater:check", "flea-overlay", service, false},
        {"updater:install", "other", service, false},
        {"unknown_command", "main", "https://evil.example", false},
    };
    for (const auto& c : cases) {
        recorder_.calls.clear();
        const auto out = call(c.name, json::object(), c.window, c.origin);
        EXPECT_EQ(out.has_value(), c.allowed) << c.name << " " << c.window << " " << c.origin;
        EXPECT_EQ(recorder_.calls.size(), c.allowed ? 1u : 0u);
        if (!c.allowed) {
            EXPECT_NE(out.error().find("not allowed"), std::string::npos) << out.error();
        }
    }
}

}  // namespace
}  // namespace pellora::app
