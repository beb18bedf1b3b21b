// What every decoder of outside JSON refuses through the strict reader: a NUL
// byte, which must not end the input early, and nesting past the cap.
#include <gtest/gtest.h>

#include <string>

#include "app/updater/update_manifest.hpp"
#include "base/json_strict.hpp"
#include "support/json_depth.hpp"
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
    ASSERT_TRUE(wire::settings_from_text(settings));
    ASSERT_TRUE(wire::decode_host_msg(scan_line));
    ASSERT_TRUE(wire::decode_helper_msg(helper_line));
    ASSERT_TRUE(app::updater::decode_update_manifest(manifest));

    for (const std::string& tail : {"\0"s, "\0garbage"s, "\0{\"x\":1}"s}) {
        SCOPED_TRACE(testing::PrintToString(tail));
        EXPECT_FALSE(json::parse_strict(settings + tail));
        EXPECT_FALSE(wire::settings_from_text(settings + tail));
        EXPECT_FALSE(wire::decode_host_msg(scan_line + tail));
        EXPECT_FALSE(wire::decode_helper_msg(helper_line + tail));
        EXPECT_FALSE(app::updater::decode_update_manifest(manifest + tail));
    }
    // Inside a string, too: the parser would see the text end there.
    EXPECT_EQ(json::parse_strict("{\"a\":\"x\0y\"}"s).error(), "a NUL byte in the JSON text");
}

TEST(JsonDepth, EveryDecoderRefusesNestingPastTheCap) {
    // Arrays under a key each decoder skips, in an object it otherwise accepts.
    const auto in_object = [](const std::string& head, std::size_t levels) {
        return head + ",\"x\":" + test::nested_arrays(levels - 1) + "}";
    };
    const std::string manifest_head =
        R"({"version":"9.9.9","platforms":{"linux-x86_64":{"url":"https://x/p","signature":"s"}})";
    for (const std::size_t levels : test::depths_around_cap) {
        SCOPED_TRACE(levels);
        const bool within = levels <= json::max_depth;
        const auto strict = json::parse_strict(test::nested_arrays(levels));
        const auto helper = wire::decode_helper_msg(in_object(R"({"t":"cycle")", levels));
        const auto manifest =
            app::updater::decode_update_manifest(in_object(manifest_head, levels));
        EXPECT_EQ(strict.has_value(), within);
        EXPECT_EQ(helper.has_value(), within);
        EXPECT_EQ(manifest.has_value(), within);
        EXPECT_EQ(wire::settings_from_text(in_object(R"({"enabled":true)", levels)).has_value(),
                  within);
        EXPECT_EQ(wire::decode_host_msg(in_object(R"({"t":"scan")", levels)).has_value(), within);
        if (strict) {
            EXPECT_EQ(strict->dump(), test::nested_arrays(levels));
        } else {
            EXPECT_EQ(strict.error(), test::too_deep);
        }
        if (!helper) {
            EXPECT_EQ(helper.error(), test::too_deep);
        }
        if (!manifest) {
            EXPECT_EQ(manifest.error(), "manifest: " + test::too_deep);
        }
    }
}

}  // namespace
}  // namespace pellora
