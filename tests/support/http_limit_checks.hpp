#pragma once
// The HTTP clients' limits against tests/servers/http_fixture.py, whose folder holds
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

// A silent server, and one that sends a byte now and then but never ends.
inline void expect_unfinished_requests_to_time_out(HttpClient& http, const std::string& origin) {
    using namespace std::chrono_literals;
    const struct {
        std::string path;
        bool head;
    } cases[] = {
        {"/silent", false},
        {"/drip", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto outcome = http.get(origin + c.path, {http_limit_cap, 15s, 300ms},
                                      [](const HttpHead&) { return true; });
        EXPECT_EQ(outcome.head.has_value(), c.head);
        ASSERT_TRUE(outcome.error);
        EXPECT_NE(outcome.error->find("timed out"), std::string::npos) << *outcome.error;
    }
}

}  // namespace pellora::test
