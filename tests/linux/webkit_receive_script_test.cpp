// The script that hands one bridge message to a WebKitGTK page: the message
// travels as one ASCII string literal, so no byte of it can end the literal or
// the script.
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/linux/webkit_window.hpp"

namespace pellora::platform::linux {
namespace {

using nlohmann::json;

TEST(WebkitReceiveScript, CarriesTheMessageAsOneAsciiLiteral) {
    const std::string message =
        json{{"kind", "event"}, {"payload", "</script>\u2028'\"\\\n\u00e9"}}.dump();
    const auto script = page_receive_script(message);
    ASSERT_TRUE(script.starts_with("__pellora_receive(\""));
    ASSERT_TRUE(script.ends_with("\");"));
    for (const unsigned char c : script) EXPECT_LT(c, 0x80);
    EXPECT_EQ(script.find('\n'), std::string::npos);
    const std::string literal = script.substr(18, script.size() - 20);
    EXPECT_EQ(json::parse(literal).get<std::string>(), message);
}

}  // namespace
}  // namespace pellora::platform::linux
