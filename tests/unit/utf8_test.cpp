#include "base/utf8.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace pellora {
namespace {

TEST(DecodeUtf8, TheBoundariesOfEachLength) {
    const struct {
        std::string bytes;
        std::optional<char32_t> code;  // none: not well-formed at the start
        std::size_t length = 0;
    } cases[] = {
        {"A", U'A', 1},
        {"\x7F", 0x7F, 1},
        {"\xC2\x80", 0x80, 2},
        {"\xDF\xBF", 0x7FF, 2},
        {"\xE0\xA0\x80", 0x800, 3},
        {"\xEF\xBF\xBF", 0xFFFF, 3},
        {"\xF0\x90\x80\x80", 0x10000, 4},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
        {"\xC3\xA9tail", 0xE9, 2},               // only the first character counts
        {"", std::nullopt},                      // nothing to decode
        {"\x80", std::nullopt},                  // a continuation byte first
        {"\xC1\xBF", std::nullopt},              // overlong two-byte form
        {"\xE0\x9F\xBF", std::nullopt},          // overlong three-byte form
        {"\xF0\x8F\xBF\xBF", std::nullopt},      // overlong four-byte form
        {"\xED\xA0\x80", std::nullopt},          // a surrogate
        {"\xF4\x90\x80\x80", std::nullopt},      // past U+10FFFF
        {"\xF8\x88\x80\x80\x80", std::nullopt},  // five-byte lead
        {"\xE2\x82", std::nullopt},              // cut short
        {"\xE2\x28\xA1", std::nullopt},          // not a continuation byte
    };
    for (const auto& c : cases) {
        const auto decoded = decode_utf8(c.bytes);
        ASSERT_EQ(decoded.has_value(), c.code.has_value()) << testing::PrintToString(c.bytes);
        if (!decoded) continue;
        EXPECT_EQ(decoded->code, *c.code) << testing::PrintToString(c.bytes);
        EXPECT_EQ(decoded->length, c.length) << testing::PrintToString(c.bytes);
    }
}

TEST(Utf8Text, ValidityAndReplacementAgree) {
    EXPECT_TRUE(is_valid_utf8(""));
    EXPECT_TRUE(is_valid_utf8("Salewa \xE2\x80\x94 \xF0\x9F\x98\x80"));
    EXPECT_FALSE(is_valid_utf8("ok\xFF"));
    EXPECT_EQ(to_valid_utf8("a\xFF\xE2\x82\xAC\xC0\xAF"),
              "a\xEF\xBF\xBD\xE2\x82\xAC\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(to_valid_utf8("plain"), "plain");
}

TEST(Utf16ToUtf8, EachLengthAndEveryLoneSurrogate) {
    const struct {
        std::u16string units;
        std::string text;
    } cases[] = {
        {u"", ""},
        {u"A\u00E9\u20AC", "A\xC3\xA9\xE2\x82\xAC"},
        {u"\U0001F600\U0010FFFF", "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"},
        {std::u16string{u'a', char16_t(0xD800), u'b'},
         "a\xEF\xBF\xBD"
         "b"},
        {std::u16string{char16_t(0xDC00), char16_t(0xD83D)}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {std::u16string{char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE00)},
         "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) EXPECT_EQ(utf16_to_valid_utf8(c.units), c.text) << c.text;
}

}  // namespace
}  // namespace pellora
