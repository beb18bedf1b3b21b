// Language data against a real HTTP server on loopback with the real libcurl
// client and the real SHA-256.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/config.hpp"
#include "ext/sha256.hpp"
#include "flea_host/language_data_provision.hpp"
#include "platform/files.hpp"
#include "platform/http.hpp"
#include "support/file_server.hpp"
#include "support/files.hpp"
#include "support/scratch_dir.hpp"

namespace pellora::flea_host {
namespace {

using test::bytes_of;
using test::read_file;
using test::write_file;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// 200 KB that are not all alike.
std::string sample_data() {
    std::string data(200'000, '\0');
    std::uint32_t x = 12345;
    for (auto& c : data) {
        x = x * 1103515245 + 12345;
        c = static_cast<char>(x >> 24);
    }
    return data;
}

class TessdataHttpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        write_file(root / "served" / "eng.traineddata", data);
        std::string other = data;
        other[1000] ^= 0x55;
        write_file(root / "served" / "other.traineddata", other);
        server = std::make_unique<test::FileServer>(root / "served");
        origin = server->origin();
    }

    ProvisionResult run(const std::string& path) {
        const auto http = platform::make_http_client();
        ProvisionEnv env{
            *http,
            [this](const char*) { return prefix; },
            [this]() -> std::optional<fs::path> { return root / "config"; },
            [](std::span<const std::uint8_t> bytes) { return ext::sha256_hex(bytes); },
            platform::write_file_durably,
            platform::read_regular_file,
        };
        return provision_language_data(
            env, {origin + path, data.size(), ext::sha256_hex(bytes_of(data))});
    }

    std::vector<std::string> requests() { return server->requests(); }

    fs::path managed() const { return root / "config" / "tessdata"; }
    fs::path file() const { return managed() / "eng.traineddata"; }

    const std::string data = sample_data();
    const test::ScratchDir scratch{"tessdata-http"};
    const fs::path root = scratch.path();
    std::unique_ptr<test::FileServer> server;
    std::string origin;
    std::optional<std::string> prefix;
};

TEST(Sha256, MatchesTheStandardVectors) {
    EXPECT_EQ(ext::sha256_hex(bytes_of("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(ext::sha256_hex({}),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST_F(TessdataHttpTest, OverrideIsUsedOnlyWhenItHoldsTheFile) {
    write_file(root / "prefix" / "eng.traineddata", "not checked");
    prefix = (root / "prefix").string();
    auto result = run("/files/eng.traineddata");
    ASSERT_TRUE(result.dir);
    EXPECT_EQ(*result.dir, root / "prefix");
    EXPECT_TRUE(requests().empty());

    fs::remove(root / "prefix" / "eng.traineddata");
    result = run("/files/eng.traineddata");
    ASSERT_TRUE(result.dir) << result.dir.error();
    EXPECT_EQ(*result.dir, managed());
    EXPECT_EQ(requests(), std::vector<std::string>{"/files/eng.traineddata"});
    EXPECT_EQ(read_file(file()), data);
}

TEST_F(TessdataHttpTest, GoodCopyCostsNoRequestAndAChangedByteIsReplaced) {
    write_file(file(), data);
    auto result = run("/files/eng.traineddata");
    ASSERT_TRUE(result.dir);
    EXPECT_TRUE(requests().empty());

    std::string changed = data;
    changed[data.size() / 2] ^= 1;
    write_file(file(), changed);
    result = run("/files/eng.traineddata");
    ASSERT_TRUE(result.dir) << result.dir.error();
    EXPECT_EQ(requests().size(), 1u);
    EXPECT_EQ(read_file(file()), data);
    EXPECT_EQ(std::distance(fs::directory_iterator(managed()), fs::directory_iterator()), 1);
}

TEST_F(TessdataHttpTest, RefusalsAndMismatchesLeaveTheOldFile) {
    write_file(root / "served" / "huge.traineddata", std::string(40'000'000, 'h'));
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {"/missing", "GET " + origin + "/missing -> HTTP 404 Not Found"},
        {"/announce/40000000", "refusing a 40000000-byte language file"},
        {"/nolength/huge.traineddata",
         "reading " + origin + "/nolength/huge.traineddata: " + body_limit_error(data.size())},
        {"/files/other.traineddata",
         "checksum mismatch: got " +
             ext::sha256_hex(bytes_of(read_file(root / "served" / "other.traineddata")))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        write_file(file(), "old copy");
        const auto result = run(c.path);
        EXPECT_FALSE(result.dir);
        EXPECT_EQ(result.dir.error(), c.message);
        EXPECT_EQ(read_file(file()), "old copy");
        EXPECT_EQ(requests(), std::vector<std::string>{c.path});
    }
}

TEST_F(TessdataHttpTest, AnnouncedOversizeIsRefusedBeforeTheBody) {
    // The server never sends this body: reading it would hang until the
    // server gives up, and the server would say "timeout".
    const auto result = run("/announce/40000000");
    EXPECT_EQ(result.dir.error(), "refusing a 40000000-byte language file");
    std::vector<std::string> lines;
    while (auto line = server->next_line(20s)) {
        lines.push_back(*line);
        if (line->starts_with("closed ") || line->starts_with("timeout ")) break;
    }
    EXPECT_EQ(lines,
              (std::vector<std::string>{"GET /announce/40000000", "closed /announce/40000000"}));
}

TEST_F(TessdataHttpTest, UnreachableServerNamesTheUrl) {
    server.reset();  // the port is free again
    const auto result = run("/files/eng.traineddata");
    EXPECT_FALSE(result.dir);
    EXPECT_EQ(result.dir.error().rfind("GET " + origin + "/files/eng.traineddata: ", 0), 0u)
        << result.dir.error();
}

TEST_F(TessdataHttpTest, OverlappingRunsEndWithOneGoodFile) {
    std::string changed = data;
    changed[0] ^= 1;
    write_file(file(), changed);
    ProvisionResult first, second;
    std::thread a([&] { first = run("/slow/eng.traineddata"); });
    std::thread b([&] { second = run("/slow/eng.traineddata"); });
    a.join();
    b.join();
    ASSERT_TRUE(first.dir) << first.dir.error();
    ASSERT_TRUE(second.dir) << second.dir.error();
    EXPECT_EQ(read_file(file()), data);
    EXPECT_EQ(std::distance(fs::directory_iterator(managed()), fs::directory_iterator()), 1);
    // The later run found the earlier one's file.
    EXPECT_EQ(requests().size(), 1u);
}

TEST(TessdataConstants, DescribeTheFileTheDevServicePublishes) {
    const fs::path published = "/usr/share/tesseract-ocr/5/tessdata/eng.traineddata";
    if (!fs::exists(published)) GTEST_SKIP() << "tesseract-ocr-eng is not installed";
    const std::string bytes = read_file(published);
    const auto source = app::build_app_config().language_data;
    EXPECT_EQ(bytes.size(), source.size);
    EXPECT_EQ(ext::sha256_hex(bytes_of(bytes)), source.sha256);
}

}  // namespace
}  // namespace pellora::flea_host
