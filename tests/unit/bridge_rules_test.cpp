// The page bridge's decisions without the engine: decoding what the shell's
// script world posts, who may call, shell commands and event scripts.
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "desktop/bridge_rules.hpp"
#include "support/json_depth.hpp"

namespace pellora::desktop::bridge {
namespace {

using nlohmann::json;

TEST(BridgeRules, DecodesPostedCallsAndRejectsMalformedOnes) {
    const auto ok = decode_posted_call(
        R"({"origin":"http://localhost:3000","cmd":"flea_scan_now","args":{"a":1}})");
    ASSERT_TRUE(ok) << ok.error();
    const auto& call = *ok;
    EXPECT_EQ(call.origin, "http://localhost:3000");
    EXPECT_EQ(call.command, "flea_scan_now");
    EXPECT_EQ(call.args, (json{{"a", 1}}));

    // Missing or null arguments are an empty object.
    for (const char* text :
         {R"({"origin":"o","cmd":"c"})", R"({"origin":"o","cmd":"c","args":null})"}) {
        const auto decoded = decode_posted_call(text);
        ASSERT_TRUE(decoded) << text;
        EXPECT_EQ(decoded->args, json::object()) << text;
    }
    struct Case {
        const char* text;
        const char* error;
    };
    const Case bad[] = {
        {"[1]", "malformed bridge message"},
        {R"({"origin":"o","origin":"p","cmd":"c"})",
         "malformed bridge message: repeated key \"origin\""},
        {R"({"cmd":"c"})", "malformed bridge message"},
        {R"({"origin":"o"})", "malformed bridge message"},
        {R"({"origin":1,"cmd":"c"})", "malformed bridge message"},
        {R"({"origin":"o","cmd":["c"]})", "malformed bridge message"},
        {R"({"origin":"o","cmd":"c","args":[1]})", "command arguments must be a JSON object"},
        {R"({"origin":"o","cmd":"c","args":"x"})", "command arguments must be a JSON object"},
    };
    for (const auto& c : bad) {
        const auto decoded = decode_posted_call(c.text);
        ASSERT_FALSE(decoded) << c.text;
        EXPECT_EQ(decoded.error(), c.error) << c.text;
    }
    EXPECT_TRUE(decode_posted_call("").error().starts_with("malformed bridge message: "));
}

TEST(BridgeRules, RefusesCallsNestedPastTheCap) {
    for (const std::size_t levels : test::depths_around_cap) {
        SCOPED_TRACE(levels);
        // The message and its arguments are the first two levels.
        const std::string args = R"({"a":)" + test::nested_arrays(levels - 2) + "}";
        const auto decoded = decode_posted_call(R"({"origin":"o","cmd":"c","args":)" + args + "}");
        EXPECT_EQ(decoded.has_value(), levels <= pellora::json::max_depth);
        if (decoded)
            EXPECT_EQ(decoded->args.dump(), args);
        else
            EXPECT_EQ(decoded.error(), "malformed bridge message: " + test::too_deep);
    }
}

TEST(BridgeRules, RefusesWindowsAndOriginsOutsideTheGrants) {
    const Grants grants{{"http://localhost:3000", "https://pellora.app"}};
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
        return run_platform_command({std::move(name), std::move(args), std::move(window), "o"},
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

TEST(BridgeRules, DeliveryScriptCarriesThePayloadAsOneAsciiLiteral) {
    const std::string payload = json{{"text", "</script>\u2028'\"\\\n\u00e9"}}.dump();
    const auto script = delivery_script("flea:scan", payload);
    ASSERT_TRUE(script);
    ASSERT_TRUE(script->starts_with("__pellora_deliver(\""));
    ASSERT_TRUE(script->ends_with("\");"));
    for (const unsigned char c : *script) EXPECT_LT(c, 0x80);
    EXPECT_EQ(script->find('\n'), std::string::npos);
    const std::string literal = script->substr(18, script->size() - 20);
    const auto message = json::parse(json::parse(literal).get<std::string>());
    EXPECT_EQ(message, (json{{"event", "flea:scan"}, {"payload", json::parse(payload)}}));

    EXPECT_FALSE(delivery_script("flea:scan", "{oops"));
    EXPECT_FALSE(delivery_script("flea:scan", ""));
}

TEST(BridgeRules, ReplyTextSurvivesErrorsThatAreNotUtf8) {
    EXPECT_EQ(json::parse(reply_text(nlohmann::ordered_json{{"a", 1}})),
              (json{{"ok", true}, {"value", {{"a", 1}}}}));
    const auto failed = json::parse(reply_text(fail("bad \xff byte")));
    EXPECT_EQ(failed["ok"], false);
    EXPECT_TRUE(failed["error"].get<std::string>().starts_with("bad "));
}

}  // namespace
}  // namespace pellora::desktop::bridge
