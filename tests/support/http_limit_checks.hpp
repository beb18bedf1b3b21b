#pragma once
// The HTTP clients' limits against tests/support/http_fixture.py, whose folder holds
// the files of write_limit_files(): the same cases for libcurl and for WinHTTP. Each
// request that goes past a limit ends with an error instead of waiting or growing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "base/http_client.hpp"

namespace pellora::test {

inline constexpr std::uint64_t http_limit_cap = 65536;

// cap.bin of exactly the cap, over.bin of one byte more.
inline void write_limit_files(const std::filesystem::path& root) {
    std::ofstream(root / "cap.bin", std::ios::binary) << std::string(http_limit_cap, 'c');
    std::ofstream(root / "over.bin", std::ios::binary) << std::string(http_limit_cap + 1, 'o');
}

inline void expect_bodies_end_at_the_cap(HttpClient& http, const std::string& origin) {
    using namespace std::chrono_literals;
    const std::string over = body_limit_error(http_limit_cap);
    const struct {
        std::string path;
        std::optional<std::string> error;
        std::size_t most;  // body bytes at most
    } cases[] = {
        {"/files/cap.bin", std::nullopt, http_limit_cap},
        {"/nolength/cap.bin", std::nullopt, http_limit_cap},
        {"/nolength/over.bin", over, http_limit_cap},
        {"/announce/65537", over, 0},
        {"/endless", over, http_limit_cap},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto outcome = http.get(origin + c.path, {http_limit_cap, 15s, 60s},
                                      [](const HttpHead&) { return true; });
        ASSERT_TRUE(outcome.head) << outcome.error.value_or("");
        EXPECT_EQ(outcome.head->status, 200);
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_LE(outcome.body.size(), c.most);
        if (!c.error) {
            EXPECT_EQ(outcome.body.size(), http_limit_cap);
        }
    }
}

// A silent server, one that never closes, and one that sends a byte now and then
// but never ends: the client keeps the total time itself. The 2 s allow for a
// loaded machine; the servers hold out for 20 s, or for ever.
inline void expect_unfinished_requests_to_time_out(HttpClient& http, const std::string& origin) {
    using namespace std::chrono_literals;
    const struct {
        std::string path;
        bool head;
    } cases[] = {
        {"/silent", false},
        {"/hang", false},
        {"/drip", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto start = std::chrono::steady_clock::now();
        const auto outcome = http.get(origin + c.path, {http_limit_cap, 15s, 300ms},
                                      [](const HttpHead&) { return true; });
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(outcome.head.has_value(), c.head);
        ASSERT_TRUE(outcome.error);
        EXPECT_NE(outcome.error->find("timed out"), std::string::npos) << *outcome.error;
        EXPECT_LT(took, 2s) << "answered after "
                            << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                            << " ms";
    }
}

// Redirects, as both clients follow them: relative and absolute Locations, at most
// five, the redirects' own bodies never read; an address that is not HTTP(S) refused.
inline void expect_redirects_to_be_followed(HttpClient& http, const std::string& origin) {
    using namespace std::chrono_literals;
    const struct {
        std::string path;
        std::optional<std::string> error;
    } cases[] = {
        {"/redirect/1/cap.bin", std::nullopt},
        {"/redirect/5/cap.bin", std::nullopt},
        {"/redirect/6/cap.bin", "more than 5 redirects"},
        {"/redirect-to-ftp", "a redirect to an address that is not an HTTP(S) URL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto outcome = http.get(origin + c.path, {http_limit_cap, 15s, 60s},
                                      [](const HttpHead&) { return true; });
        EXPECT_EQ(outcome.error, c.error);
        if (c.error) {
            EXPECT_FALSE(outcome.head);
            continue;
        }
        ASSERT_TRUE(outcome.head);
        EXPECT_EQ(outcome.head->status, 200);
        EXPECT_EQ(outcome.body, std::string(http_limit_cap, 'c'));
    }
}

}  // namespace pellora::test
