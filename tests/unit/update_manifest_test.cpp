#include "app/updater/update_manifest.hpp"

#include <gtest/gtest.h>

namespace pellora::app::updater {
namespace {

TEST(UpdateManifest, DecodesTheFullForm) {
    const auto decoded = decode_update_manifest(R"({
        "version": "0.6.0-rc.1",
        "notes": "Faster scans",
        "pub_date": "2026-12-01T12:00:00Z",
        "platforms": {
            "linux-x86_64": {"url": "https://example.test/pellora", "signature": "c2ln"},
            "windows-x86_64": {"url": "http://example.test/setup.exe", "signature": "d2lu"}
        },
        "future": [1, 2]
    })");
    ASSERT_TRUE(decoded) << decoded.error();
    const auto& m = *decoded;
    EXPECT_EQ(m.version, "0.6.0-rc.1");
    EXPECT_EQ(m.parsed.pre_release, (std::vector<std::string>{"rc", "1"}));
    EXPECT_EQ(m.notes, "Faster scans");
    EXPECT_EQ(m.pub_date, "2026-12-01T12:00:00Z");
    ASSERT_EQ(m.platforms.size(), 2u);
    EXPECT_EQ(m.platforms.at("linux-x86_64").url, "https://example.test/pellora");
    EXPECT_EQ(m.platforms.at("linux-x86_64").signature, "c2ln");
    EXPECT_EQ(m.platforms.at("windows-x86_64").signature, "d2lu");
}

TEST(UpdateManifest, NotesAndDateMayBeLeftOut) {
    const auto decoded = decode_update_manifest(R"({"version":"1.0.0","platforms":{}})");
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->notes, "");
}

TEST(UpdateManifest, RejectsWhatItCannotUse) {
    const char* platform_ok =
        R"("platforms":{"linux-x86_64":{"url":"https://a/b","signature":"c"}})";
    const struct {
        std::string text;
        std::string error_start;
    } cases[] = {
        {"", "manifest: "},
        {"[]", "manifest: not a JSON object"},
        {std::string(R"({"version":"1.0.0","version":"2.0.0",)") + platform_ok + "}", "manifest: "},
        {std::string("{") + platform_ok + "}", "manifest: \"version\" must be a string"},
        {std::string(R"({"version":1,)") + platform_ok + "}", "manifest: \"version\" must be"},
        {std::string(R"({"version":"v1.0.0",)") + platform_ok + "}",
         "manifest: \"v1.0.0\" is not a semantic version"},
        {std::string(R"({"version":"1.0.0","notes":null,)") + platform_ok + "}",
         "manifest: \"notes\" must be a string"},
        {std::string(R"({"version":"1.0.0","pub_date":5,)") + platform_ok + "}",
         "manifest: \"pub_date\" must be a string"},
        {R"({"version":"1.0.0"})", "manifest: \"platforms\" must be an object"},
        {R"({"version":"1.0.0","platforms":[]})", "manifest: \"platforms\" must be an object"},
        {R"({"version":"1.0.0","platforms":{"linux-x86_64":"x"}})",
         "manifest: platform \"linux-x86_64\" must be an object"},
        {R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"file:///x","signature":"c"}}})",
         "manifest: platform \"linux-x86_64\" needs an http(s) \"url\""},
        {R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"https://a","signature":""}}})",
         "manifest: platform \"linux-x86_64\" needs a \"signature\""},
        {R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"https://a"}}})",
         "manifest: platform \"linux-x86_64\" needs a \"signature\""},
    };
    for (const auto& c : cases) {
        const auto decoded = decode_update_manifest(c.text);
        ASSERT_FALSE(decoded) << c.text;
        EXPECT_EQ(decoded.error().rfind(c.error_start, 0), 0u)
            << c.text << " -> " << decoded.error();
    }
}

// The version is shown in the update question: one that no release has is refused
// by its length, and never echoed back.
TEST(UpdateManifest, VersionsLongerThan64CharactersAreRefusedUnquoted) {
    const auto with_version = [](const std::string& version) {
        return R"({"version":")" + version + R"(","platforms":{}})";
    };
    const std::string longest = "1.0.0-" + std::string(58, 'a');
    ASSERT_EQ(longest.size(), 64u);
    const auto kept = decode_update_manifest(with_version(longest));
    ASSERT_TRUE(kept) << kept.error();
    EXPECT_EQ(kept->version, longest);

    for (const std::string& version :
         {longest + "a", "1.0." + std::string(50'000, '7'), "2.0.0+" + std::string(60'000, 'b')}) {
        const auto decoded = decode_update_manifest(with_version(version));
        ASSERT_FALSE(decoded);
        EXPECT_EQ(decoded.error(), "manifest: the version is longer than 64 characters");
    }
}

}  // namespace
}  // namespace pellora::app::updater
