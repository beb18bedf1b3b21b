// A NUL byte must not end the input early: every decoder of outside JSON refuses
// text that holds one, wherever it stands.
#include <gtest/gtest.h>

#include <string>

#include "app/update_manifest.hpp"
#include "base/json_strict.hpp"
#include "wire/protocol.hpp"
#include "wire/settings.hpp"

namespace pellora {
namespace {

using namespace std::string_literals;

TEST(JsonNul, EveryDecoderRefusesTextWithANulByte) {
    const std::string settings = R"({"enabled":true})";
    const std::string scan_line = R"({"t":"scan"})";
    const std::string helper_line = R"({"t":"cycle"})";
    const std::string manifest =
        R"({"version":"9.9.9","platforms":{"linux-x86_64":{"url":"https://x/p","signature":"s"}}})";
    // Each is accepted as it is, so a refusal below is the NUL's doing.
    ASSERT_TRUE(flea::settings_from_text(settings));
    ASSERT_TRUE(protocol::decode_host_msg(scan_line));
    ASSERT_TRUE(protocol::decode_helper_msg(helper_line));
    ASSERT_TRUE(app::decode_update_manifest(manifest));

    for (const std::string& tail : {"\0"s, "\0garbage"s, "\0{\"x\":1}"s}) {
        SCOPED_TRACE(testing::PrintToString(tail));
        EXPECT_FALSE(json::parse_strict(settings + tail));
        EXPECT_FALSE(flea::settings_from_text(settings + tail));
        EXPECT_FALSE(protocol::decode_host_msg(scan_line + tail));
        EXPECT_FALSE(protocol::decode_helper_msg(helper_line + tail));
        EXPECT_FALSE(app::decode_update_manifest(manifest + tail));
    }
    // Inside a string, too: the parser would see the text end there.
    EXPECT_EQ(json::parse_strict("{\"a\":\"x\0y\"}"s).error(), "a NUL byte in the JSON text");
}

}  // namespace
}  // namespace pellora
