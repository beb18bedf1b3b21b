// The bridge's messages, the same on every engine: what a page may post, and
// the replies and events the shell posts back.
#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/json_depth.hpp"
#include "webview/bridge_messages.hpp"

namespace pellora::webview {
namespace {

using nlohmann::json;

TEST(BridgeMessages, DecodesCallsAndTheDocumentNotice) {
    const auto call =
        decode_page_message(R"({"kind":"call","id":7,"cmd":"flea_scan_now","args":{"a":[1]}})");
    ASSERT_TRUE(call) << call.error();
    EXPECT_EQ(call->kind, PageMessage::Kind::call);
    EXPECT_EQ(call->id, 7u);
    EXPECT_EQ(call->command, "flea_scan_now");
    EXPECT_EQ(call->args, (json{{"a", {1}}}));

    const auto bare = decode_page_message(R"({"kind":"call","id":1,"cmd":"c","args":null})");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->args, json::object());

    const auto hello = decode_page_message(R"({"kind":"hello"})");
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->kind, PageMessage::Kind::document_started);
}

TEST(BridgeMessages, RefusesMalformedMessages) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"\"text\"", "malformed bridge message"},
        {R"({"id":1,"cmd":"c"})", "malformed bridge message"},
        {R"({"kind":"other","id":1,"cmd":"c"})", "malformed bridge message"},
        {R"({"kind":"call","cmd":"c"})", "malformed bridge message"},
        {R"({"kind":"call","id":-1,"cmd":"c"})", "malformed bridge message"},
        {R"({"kind":"call","id":1.5,"cmd":"c"})", "malformed bridge message"},
        {R"({"kind":"call","id":1})", "malformed bridge message"},
        {R"({"kind":"call","id":1,"cmd":2})", "malformed bridge message"},
        {R"({"kind":"call","id":1,"cmd":"c","args":[1]})",
         "command arguments must be a JSON object"},
        {R"({"kind":"call","id":1,"id":2,"cmd":"c"})",
         "malformed bridge message: repeated key \"id\""},
        // Whoever calls is the engine's to say: a page cannot bring its own origin.
        {R"({"kind":"call","id":1,"cmd":"c","args":"x","origin":"http://localhost:3000"})",
         "command arguments must be a JSON object"},
    };
    for (const auto& c : cases) {
        const auto decoded = decode_page_message(c.text);
        ASSERT_FALSE(decoded) << c.text;
        EXPECT_EQ(decoded.error(), c.error) << c.text;
    }
    EXPECT_TRUE(decode_page_message("").error().starts_with("malformed bridge message: "));
}

TEST(BridgeMessages, RefusesCallsNestedPastTheCap) {
    for (const std::size_t levels : test::depths_around_cap) {
        SCOPED_TRACE(levels);
        // The message and its arguments are the first two levels.
        const std::string args = R"({"a":)" + test::nested_arrays(levels - 2) + "}";
        const auto decoded =
            decode_page_message(R"({"kind":"call","id":1,"cmd":"c","args":)" + args + "}");
        EXPECT_EQ(decoded.has_value(), levels <= pellora::json::max_depth);
        if (decoded)
            EXPECT_EQ(decoded->args.dump(), args);
        else
            EXPECT_EQ(decoded.error(), "malformed bridge message: " + test::too_deep);
    }
}

TEST(BridgeMessages, RepliesCarryTheCallIdAndKeepKeyOrder) {
    nlohmann::ordered_json record{{"zeta", 1}, {"alpha", 2}};
    EXPECT_EQ(reply_message(3, desktop::CommandOutcome(record)),
              R"({"kind":"reply","id":3,"ok":true,"value":{"zeta":1,"alpha":2}})");
    EXPECT_EQ(reply_message(4, desktop::CommandOutcome()),
              R"({"kind":"reply","id":4,"ok":true,"value":null})");
    EXPECT_EQ(
        reply_message(5, fail("command not allowed from origin \"null\"")),
        R"({"kind":"reply","id":5,"ok":false,"error":"command not allowed from origin \"null\""})");
    // An error text that is not UTF-8 still gives a reply the page can read.
    const auto invalid = reply_message(6, fail(std::string("bad \xff byte")));
    EXPECT_TRUE(json::accept(invalid)) << invalid;
}

TEST(BridgeMessages, EventsCarryTheirPayloadOrNothing) {
    EXPECT_EQ(event_message("flea:scan", R"({"name":"M855","b":[1,2]})"),
              R"({"kind":"event","event":"flea:scan","payload":{"name":"M855","b":[1,2]}})");
    EXPECT_EQ(event_message("flea:hide", "null"),
              R"({"kind":"event","event":"flea:hide","payload":null})");
    EXPECT_EQ(event_message("flea:hide", "{not json"), std::nullopt);
}

}  // namespace
}  // namespace pellora::webview
