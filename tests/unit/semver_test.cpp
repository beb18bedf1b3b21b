#include "app/updater/semver.hpp"

#include <gtest/gtest.h>

namespace pellora::app::updater {
namespace {

TEST(SemVer, ParsesValidAndRejectsInvalid) {
    const auto v = parse_semver("1.20.3-rc.1+build.7");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->major, 1u);
    EXPECT_EQ(v->minor, 20u);
    EXPECT_EQ(v->patch, 3u);
    EXPECT_EQ(v->pre_release, (std::vector<std::string>{"rc", "1"}));
    EXPECT_EQ(v->build, "build.7");

    for (const char* good :
         {"0.0.0", "0.5.1", "10.0.0-alpha", "1.0.0-0.3.7", "1.0.0-x-y-z.--", "1.0.0+20130313144700",
          "1.0.0-beta+exp.sha.5114f85", "1.0.0-alpha.0valid"}) {
        EXPECT_TRUE(parse_semver(good)) << good;
    }
    for (const char* bad : {"", "1", "1.2", "1.2.3.4", "v1.2.3", "01.2.3", "1.02.3", "1.2.03",
                            "1.2.3-", "1.2.3-01", "1.2.3-a..b", "1.2.3+", "1.2.3+a..b", "1.2.3-a_b",
                            " 1.2.3", "1.2.3 ", "1.-2.3", "1.2.x", "99999999999999999999.0.0"}) {
        EXPECT_FALSE(parse_semver(bad)) << bad;
    }
}

TEST(SemVer, PrecedenceFollowsTheStandardOrder) {
    // Each is lower than the next.
    const char* ordered[] = {"1.0.0-alpha",  "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",
                             "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",       "1.0.0",
                             "1.0.1",        "1.1.0",         "1.10.0",           "2.0.0-0",
                             "2.0.0"};
    const std::size_t n = std::size(ordered);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            const auto a = parse_semver(ordered[i]), b = parse_semver(ordered[j]);
            ASSERT_TRUE(a && b);
            EXPECT_EQ(compare_precedence(*a, *b), i <=> j) << ordered[i] << " vs " << ordered[j];
        }
    }
}

TEST(SemVer, BuildMetadataDoesNotCount) {
    const auto a = parse_semver("1.0.0+one"), b = parse_semver("1.0.0+two");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(compare_precedence(*a, *b), std::strong_ordering::equal);
}

}  // namespace
}  // namespace pellora::app::updater
