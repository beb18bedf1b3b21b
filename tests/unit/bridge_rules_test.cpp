// The page bridge's decisions without the engine: who may call and the shell's
// own commands.
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "webview/bridge_rules.hpp"

namespace pellora::webview {
namespace {

using nlohmann::json;

TEST(BridgeRules, RefusesWindowsAndOriginsOutsideTheGrants) {
    const desktop::Grants grants{{"http://localhost:3000", "https://pellora.app"}};
    struct Case {
        const char* window;
        const char* origin;
        const char* refusal;  // null: may call
    };
    const Case cases[] = {
        {"main", "http://localhost:3000", nullptr},
        {"flea-overlay", "https://pellora.app", nullptr},
        {"other", "https://pellora.app", "command not allowed in window \"other\""},
        {"Main", "https://pellora.app", "command not allowed in window \"Main\""},
        {"main", "http://localhost:3001",
         "command not allowed from origin \"http://localhost:3001\""},
        {"main", "http://pellora.app", "command not allowed from origin \"http://pellora.app\""},
        {"main", "https://pellora.app.evil",
         "command not allowed from origin \"https://pellora.app.evil\""},
        {"main", "null", "command not allowed from origin \"null\""},
    };
    for (const auto& c : cases) {
        const auto allowed = may_call(grants, c.window, c.origin);
        ASSERT_EQ(allowed.has_value(), c.refusal == nullptr) << c.window << " " << c.origin;
        if (c.refusal) {
            EXPECT_EQ(allowed.error(), c.refusal) << c.window << " " << c.origin;
        }
    }
}

TEST(BridgeRules, ShellCommandsListenUnlistenAndNameTheApp) {
    EventListeners listeners;
    const AppInfo info{"Pellora", "0.5.1"};
    const auto run = [&](std::string name, json args, std::string window = "main") {
        return run_shell_command({std::move(name), std::move(args), std::move(window), "o"},
                                 listeners, info);
    };
    EXPECT_FALSE(run("flea_scan_now", json::object()));  // the application's command

    const auto name = run("shell:app.name", json::object());
    ASSERT_TRUE(name && name->has_value());
    EXPECT_EQ(name->value(), "Pellora");
    EXPECT_EQ(run("shell:app.version", json::object())->value(), "0.5.1");

    const auto id = run("shell:event.listen", {{"event", "flea:scan"}});
    ASSERT_TRUE(id && id->has_value());
    EXPECT_TRUE(listeners.listens("main", "flea:scan"));
    EXPECT_FALSE(listeners.listens("flea-overlay", "flea:scan"));
    EXPECT_FALSE(listeners.listens("main", "flea:hide"));
    EXPECT_TRUE(run("shell:event.unlisten", {{"event", "flea:scan"}, {"eventId", id->value()}})
                    ->has_value());
    EXPECT_FALSE(listeners.listens("main", "flea:scan"));

    for (const json& args : {json::object(), json{{"event", ""}}, json{{"event", "a b"}},
                             json{{"event", 5}}, json{{"event", "x');alert(1);('"}}}) {
        const auto refused = run("shell:event.listen", args);
        ASSERT_TRUE(refused);
        EXPECT_FALSE(refused->has_value()) << args;
    }
    EXPECT_FALSE(run("shell:event.unlisten", {{"eventId", -1}})->has_value());
    const auto other = run("shell:window.close", json::object());
    ASSERT_TRUE(other);
    EXPECT_EQ(other->error(), "shell:window.close not allowed");

    run("shell:event.listen", {{"event", "flea:scan"}});
    listeners.clear("main");
    EXPECT_FALSE(listeners.listens("main", "flea:scan"));
}

}  // namespace
}  // namespace pellora::webview
