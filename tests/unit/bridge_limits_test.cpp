// The bridge's limits and refusals as the shell applies them and as it hands
// them to the scripts it puts in pages.
#include "webview/bridge_limits.hpp"

#include <optional>
#include <regex>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "webview/webview_core.hpp"

namespace pellora::webview {
namespace {

using nlohmann::json;

TEST(BridgeLimits, ACallNumberIsReadFromTheHeadAlone) {
    struct Case {
        std::string text;
        std::optional<std::uint64_t> id;
    };
    const std::string huge_args(2'000'000, 'x');
    const Case cases[] = {
        {R"({"kind":"call","id":7,"cmd":"c","args":{}})", 7},
        {R"({"kind":"call","id":17592186040321})", 17592186040321},
        {" { \"kind\" : \"call\" ,\n\"id\" : 42 , \"cmd\":\"c\"}", 42},
        // What follows the number is not looked at, however large or broken.
        {R"({"kind":"call","id":9,"cmd":"c","args":{"a":")" + huge_args, 9},
        {R"({"kind":"call","id":18446744073709551615,)", 18446744073709551615u},
        {R"({"kind":"call","id":18446744073709551616,)", std::nullopt},
        {R"({"kind":"call","id":-1,"cmd":"c"})", std::nullopt},
        {R"({"kind":"call","id":1.5,"cmd":"c"})", std::nullopt},
        {R"({"kind":"call","id":"7","cmd":"c"})", std::nullopt},
        {R"({"kind":"call","cmd":"c","id":7})", std::nullopt},
        {R"({"id":7,"kind":"call"})", std::nullopt},
        {R"({"kind":"hello"})", std::nullopt},
        {R"({"kind":"call","id":7)", std::nullopt},
        // Only the head is looked at: a number pushed past it is no call number.
        {"{" + std::string(60, ' ') + R"("kind":"call","id":7,"cmd":"c"})", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(call_id_at_head(c.text), c.id) << c.text.substr(0, 60);
}

TEST(BridgeLimits, ThePageScriptsGetTheShellsOwnLimitsAndTexts) {
    const std::string script = bridge_page_script("(receive) => null");
    const std::string tail = "((receive) => null, " + bridge_limits_json() + ");\n";
    ASSERT_TRUE(script.ends_with(tail)) << script.substr(script.size() - 400);
    const auto limits = json::parse(bridge_limits_json());
    // What tests/web/bridge_page.test.js hands the page script, as the shell does.
    EXPECT_EQ(limits["maxMessage"], 1048576);
    EXPECT_EQ(limits["maxMessage"], max_page_message_bytes);
    EXPECT_EQ(limits["tooLarge"], "a call may carry at most 1 MiB");
    EXPECT_EQ(limits["notAnObject"], "command arguments must be a JSON object");
    EXPECT_EQ(limits["noChannel"], "command not allowed from a frame");
    // The script world builds the origin refusal as the shell does.
    const auto refusal = limits["originRefusal"];
    EXPECT_EQ(refusal[0].get<std::string>() + "https://x.test" + refusal[1].get<std::string>(),
              origin_refusal("https://x.test"));
    EXPECT_EQ(origin_refusal("https://x.test"),
              R"(command not allowed from origin "https://x.test")");
    // ... and reads a call's number by the same expression and length.
    const std::regex head(limits["callHead"].get<std::string>());
    const auto bytes = limits["callHeadBytes"].get<std::size_t>();
    for (const std::string& text :
         {std::string(R"({"kind":"call","id":42,"cmd":"c"})"),
          std::string(R"( {"kind":"call","id":42,"cmd":"c"})"), std::string(R"({"kind":"hello"})"),
          "{" + std::string(60, ' ') + R"("kind":"call","id":7})"}) {
        std::smatch found;
        const std::string start = text.substr(0, bytes);
        const bool matched = std::regex_search(start, found, head);
        EXPECT_EQ(matched, call_id_at_head(text).has_value()) << text;
        if (matched) {
            EXPECT_EQ(std::stoull(found[1].str()), call_id_at_head(text)) << text;
        }
    }
}

}  // namespace
}  // namespace pellora::webview
