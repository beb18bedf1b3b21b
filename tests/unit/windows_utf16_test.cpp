// Text crossing the Win32 boundary: arguments that are not valid UTF-16 must be
// recognisable, names with them must still compare, and UTF-8 going in is strict.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/windows/utf16.hpp"

namespace pellora::platform::windows {
namespace {

TEST(WindowsUtf16, ValidTextConvertsBothWays) {
    const struct {
        std::u16string wide;
        std::string utf8;
    } cases[] = {
        {u"", ""},
        {u"--hotkey-helper", "--hotkey-helper"},
        {u"\u00e9", "\xc3\xa9"},
        {u"\u20ac", "\xe2\x82\xac"},
        {u"\uffff", "\xef\xbf\xbf"},
        {u"\U0001F600x", "\xf0\x9f\x98\x80x"},
        {u"\U0010FFFF", "\xf4\x8f\xbf\xbf"},
        {std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        for (const auto mode : {InvalidUtf16::reject, InvalidUtf16::replace}) {
            EXPECT_EQ(utf16_to_utf8(std::u16string_view(c.wide), mode), c.utf8);
        }
        EXPECT_EQ(utf8_to_utf16<char16_t>(c.utf8), c.wide);
    }
}

TEST(WindowsUtf16, LoneSurrogatesAreRejectedOrReplaced) {
    const std::string fffd = "\xef\xbf\xbd";
    const struct {
        std::u16string wide;
        std::string replaced;
    } cases[] = {
        {std::u16string(1, char16_t(0xD800)), fffd},
        {std::u16string(1, char16_t(0xDC00)), fffd},
        {u"a" + std::u16string(1, char16_t(0xDBFF)) + u"b", "a" + fffd + "b"},
        // A low surrogate before its high one is two errors, not a pair.
        {std::u16string{char16_t(0xDC00), char16_t(0xD800)}, fffd + fffd},
        {u"Escape" + std::u16string(1, char16_t(0xD83D)), "Escape" + fffd},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf16_to_utf8(std::u16string_view(c.wide), InvalidUtf16::reject), std::nullopt);
        EXPECT_EQ(utf16_to_utf8(std::u16string_view(c.wide), InvalidUtf16::replace), c.replaced);
    }
}

TEST(WindowsUtf16, MalformedUtf8IsRejected) {
    const std::string cases[] = {
        "\x80",              // continuation without a lead
        "\xc3",              // truncated
        "\xe2\x82",          // truncated
        "\xc0\xaf",          // overlong
        "\xe0\x80\xaf",      // overlong
        "\xed\xa0\x80",      // a surrogate
        "\xf4\x90\x80\x80",  // past U+10FFFF
        "\xf8\x88\x80\x80\x80",
        "ok\xff",
        "\xc3(",
    };
    for (const auto& text : cases) {
        EXPECT_EQ(utf8_to_utf16<char16_t>(text), std::nullopt) << ::testing::PrintToString(text);
    }
}

}  // namespace
}  // namespace pellora::platform::windows
