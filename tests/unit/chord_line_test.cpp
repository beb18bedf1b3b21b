#include "wire/chord_line.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace pellora::wire {
namespace {

struct ChordCase {
    std::string line;
    std::optional<std::string> payload;
};

const ChordCase cases[] = {
    {"focus a", R"({"kind":"focus","letter":"a"})"},
    {"focus B", R"({"kind":"focus","letter":"B"})"},
    {"focus AB", std::nullopt},
    {"focus", std::nullopt},
    {"toggle B 7", R"({"kind":"toggle","letter":"B","number":7})"},
    {"toggle B +7", R"({"kind":"toggle","letter":"B","number":7})"},
    {"toggle B 007", R"({"kind":"toggle","letter":"B","number":7})"},
    {"toggle B 4294967295", R"({"kind":"toggle","letter":"B","number":4294967295})"},
    {"toggle B 0", std::nullopt},
    {"toggle B -7", std::nullopt},
    {"toggle B 4294967296", std::nullopt},
    {"toggle B 99999999999999999999999", std::nullopt},
    {"toggle B", std::nullopt},
    {"toggle B ++7", std::nullopt},
    {"toggle B +", std::nullopt},
    {"toggle B 7x", std::nullopt},
    {"toggle B 7 extra", R"({"kind":"toggle","letter":"B","number":7})"},
    {"all C", R"({"kind":"all","letter":"C"})"},
    {"all C\r", R"({"kind":"all","letter":"C"})"},
    {"floor up", R"({"kind":"floor","direction":"up"})"},
    {"floor down", R"({"kind":"floor","direction":"down"})"},
    {"floor up and more", R"({"kind":"floor","direction":"up"})"},
    {"floor left", std::nullopt},
    {"floor", std::nullopt},
    {"  focus\t\tD  ", R"({"kind":"focus","letter":"D"})"},
    {"focus\xC2\xA0"
     "E",
     R"({"kind":"focus","letter":"E"})"},  // U+00A0
    {"all\xE3\x80\x80"
     "F",
     R"({"kind":"all","letter":"F"})"},  // U+3000
    {"focus\xE2\x80\x8A"
     "G",
     R"({"kind":"focus","letter":"G"})"},  // U+200A
    {"focus\xE2\x80\x8B"
     "G",
     std::nullopt},                    // U+200B is no White_Space
    {"focus \xC3\xA9", std::nullopt},  // one letter, two bytes
    {"focus 1", R"({"kind":"focus","letter":"1"})"},
    {"press A", std::nullopt},
    {"FOCUS A", std::nullopt},
    {" {\"t\":\"cycle\"}", std::nullopt},
    {"", std::nullopt},
};

TEST(ChordPayload, Table) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(chord_payload(c.line), c.payload);
    }
}

TEST(SplitChordWords, EveryWhiteSpaceSeparates) {
    const char* separators[] = {"\t",           "\n",           "\v",
                                "\f",           "\r",           " ",
                                "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80",
                                "\xE2\x80\x80", "\xE2\x80\x8A", "\xE2\x80\xA8",
                                "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F",
                                "\xE3\x80\x80"};
    for (const char* sep : separators) {
        SCOPED_TRACE(sep);
        const std::string line = std::string(sep) + "x" + sep + sep + "y" + sep;
        const auto words = split_chord_words(line);
        ASSERT_EQ(words.size(), 2u);
        EXPECT_EQ(words[0], "x");
        EXPECT_EQ(words[1], "y");
    }
}

TEST(SplitChordWords, NearMissesStayInsideWords) {
    // U+180E (no longer White_Space), U+200B, U+FEFF.
    for (const char* joiner : {"\xE1\xA0\x8E", "\xE2\x80\x8B", "\xEF\xBB\xBF"}) {
        const auto words = split_chord_words(std::string("x") + joiner + "y");
        ASSERT_EQ(words.size(), 1u) << joiner;
    }
}

// A chord needs three words at most: a line of a million stops there, and the
// words after the third change nothing.
TEST(SplitChordWords, StopsAtTheWordsAskedFor) {
    using Words = std::vector<std::string_view>;
    EXPECT_EQ(split_chord_words(" a b c d ", 3), (Words{"a", "b", "c"}));
    EXPECT_EQ(split_chord_words("a b", 3), (Words{"a", "b"}));
    EXPECT_EQ(split_chord_words("a  b", 1), (Words{"a"}));
    std::string flood = "toggle B 7";
    for (int i = 0; i < 200000; ++i) flood += " x";
    EXPECT_EQ(split_chord_words(flood, 3), (Words{"toggle", "B", "7"}));
    EXPECT_EQ(chord_payload(flood), chord_payload("toggle B 7"));
}

}  // namespace
}  // namespace pellora::wire
