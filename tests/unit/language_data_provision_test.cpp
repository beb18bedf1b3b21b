#include "flea_host/language_data_provision.hpp"
#include "platform/files.hpp"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "flea_host/flea_events.hpp"
#include "flea_host/flea_state.hpp"
#include "support/canned_http.hpp"
#include "support/fake_shell.hpp"
#include "support/files.hpp"
#include "support/flea_host_fixture.hpp"
#include "support/scratch_dir.hpp"

namespace pellora::flea_host {
namespace {

using test::read_file;
using test::write_file;

namespace fs = std::filesystem;

const std::string url = "http://127.0.0.1:1/tessdata/eng.traineddata";
const std::string good = "good language data";

// Stands in for SHA-256: distinct texts give distinct strings, and calls are counted.
struct FakeDigest {
    int calls = 0;
    std::string operator()(std::span<const std::uint8_t> bytes) {
        ++calls;
        return "digest(" + std::string(bytes.begin(), bytes.end()) + ")";
    }
};

// Answers with `reply`, its body cut at the asked cap as a real client cuts it.
class FakeHttp : public HttpClient {
  public:
    HttpOutcome reply;
    std::vector<std::string> urls;
    std::vector<HttpLimits> limits;
    bool body_handed_over = false;

    HttpOutcome stream(const std::string& requested, const HttpLimits& asked,
                       const HeadCheck& accept, const BodySink& sink) override {
        urls.push_back(requested);
        limits.push_back(asked);
        HttpOutcome out = test::stream_canned(reply, asked, accept, sink);
        body_handed_over = !out.declined && out.head.has_value();
        return out;
    }
};

HttpOutcome ok_reply(std::string body, std::optional<std::uint64_t> length = std::nullopt) {
    HttpOutcome out;
    out.head = HttpHead{200, "OK", length};
    out.body = std::move(body);
    return out;
}

class ProvisionTest : public ::testing::Test {
  protected:
    void SetUp() override { config = root / "config"; }
    // A test may have taken the write permission away.
    void TearDown() override {
        std::error_code ec;
        fs::permissions(root, fs::perms::owner_all, ec);
    }

    ProvisionResult run() {
        ProvisionEnv env{
            http,
            [this](const char* name) -> std::optional<std::string> {
                const auto it = vars.find(name);
                if (it == vars.end()) return std::nullopt;
                return it->second;
            },
            [this] { return config; },
            [this](std::span<const std::uint8_t> bytes) { return digest(bytes); },
            writer,
            platform::read_regular_file,
        };
        return provision_language_data(env, {url, good.size(), "digest(" + good + ")"});
    }

    fs::path managed() const { return *config / "tessdata"; }
    fs::path file() const { return managed() / "eng.traineddata"; }
    // The names in the managed folder; no temporary file may stay behind.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(managed()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    const test::ScratchDir scratch{"provision"};
    const fs::path root = scratch.path();
    std::optional<fs::path> config;
    std::map<std::string, std::string> vars;
    FakeHttp http;
    FakeDigest digest;
    DurableWriter writer = platform::write_file_durably;
};

// The user's own directory is taken as given, its file unchecked against the
// published one; but what was read is named to the helper, which loads nothing else.
TEST_F(ProvisionTest, OverrideWithTheFileIsTakenUnchangedWithWhatWasRead) {
    const auto prefix = root / "prefix/./";
    write_file(root / "prefix" / "eng.traineddata", "anything at all");
    vars["TESSDATA_PREFIX"] = prefix.string();
    http.reply = ok_reply(good);

    const auto result = run();

    ASSERT_TRUE(result.dir);
    EXPECT_EQ(result.dir->string(), prefix.string());
    EXPECT_EQ(result.checked, (wire::LanguageDataId{15, "digest(anything at all)"}));
    EXPECT_FALSE(result.override_refused);
    EXPECT_TRUE(http.urls.empty());
    EXPECT_FALSE(fs::exists(managed()));
}

// A file at the override's name that the rules refuse is passed over, saying why,
// for the managed copy; nothing at its name is passed over silently, as before.
TEST_F(ProvisionTest, AnOverrideFileTheRulesRefuseIsPassedOverForTheManagedCopy) {
    const auto prefix = root / "prefix";
    const auto planted = prefix / "eng.traineddata";
    const struct {
        const char* name;
        std::function<void()> plant;
        std::string why;
    } cases[] = {
        {"larger than any language file",
         [&] { write_file(planted, std::string(wire::language_data_max_size + 1, 'x')); },
         "larger than 33554432 bytes"},
#ifndef _WIN32
        {"link", [&] { fs::create_symlink(root / "elsewhere", planted); }, "a symbolic link"},
        {"pipe", [&] { ASSERT_EQ(::mkfifo(planted.c_str(), 0600), 0); }, "not a regular file"},
#endif
    };
    write_file(root / "elsewhere", "anything at all");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(prefix);
        fs::remove_all(managed());
        fs::create_directories(prefix);
        c.plant();
        vars["TESSDATA_PREFIX"] = prefix.string();
        http.reply = ok_reply(good, good.size());

        const auto result = run();

        ASSERT_TRUE(result.dir) << result.dir.error();
        EXPECT_EQ(*result.dir, managed());
        EXPECT_EQ(result.checked, (wire::LanguageDataId{good.size(), "digest(" + good + ")"}));
        EXPECT_EQ(result.override_refused, planted.string() + ": " + c.why);
    }
}

TEST_F(ProvisionTest, OverrideWithoutTheFileFallsBackToTheManagedDirectory) {
    fs::create_directories(root / "prefix");
    vars["TESSDATA_PREFIX"] = (root / "prefix").string();
    http.reply = ok_reply(good);

    const auto result = run();

    ASSERT_TRUE(result.dir) << result.dir.error();
    EXPECT_EQ(*result.dir, managed());
    EXPECT_EQ(http.urls, std::vector<std::string>{url});
    EXPECT_EQ(read_file(file()), good);
    EXPECT_EQ(entries(), std::vector<std::string>{"eng.traineddata"});
}

TEST_F(ProvisionTest, GoodCopyIsAcceptedWithoutARequest) {
    write_file(file(), good);
    const auto result = run();
    ASSERT_TRUE(result.dir);
    EXPECT_EQ(*result.dir, managed());
    EXPECT_EQ(result.checked, (wire::LanguageDataId{good.size(), "digest(" + good + ")"}));
    EXPECT_TRUE(http.urls.empty());
}

TEST_F(ProvisionTest, DamagedCopyIsDownloadedAgainAndReplaced) {
    std::string damaged = good;
    damaged[3] ^= 1;
    write_file(file(), damaged);
    http.reply = ok_reply(good, good.size());

    const auto result = run();

    ASSERT_TRUE(result.dir) << result.dir.error();
    EXPECT_EQ(result.checked, (wire::LanguageDataId{good.size(), "digest(" + good + ")"}));
    EXPECT_EQ(http.urls.size(), 1u);
    EXPECT_EQ(read_file(file()), good);
}

TEST_F(ProvisionTest, TheDownloadIsCappedAtTheExpectedSize) {
    using namespace std::chrono_literals;
    http.reply = ok_reply(good, good.size());
    ASSERT_TRUE(run().dir);
    EXPECT_EQ(http.limits, (std::vector<HttpLimits>{{good.size(), 15s, 5min}}));
}

// Only a plain file is trusted, read no further than the expected size: anything
// else at the copy's name is replaced by a plain file, and what it led to is left be.
TEST_F(ProvisionTest, OnlyAPlainFileOfTheExpectedSizeIsTrusted) {
    const auto elsewhere = root / "elsewhere";
    write_file(elsewhere, good);
    const struct {
        const char* name;
        std::function<void()> plant;
    } cases[] = {
        {"longer copy", [&] { write_file(file(), good + "x"); }},
#ifndef _WIN32
        {"link to a good copy", [&] { fs::create_symlink(elsewhere, file()); }},
        {"link to /dev/zero", [&] { fs::create_symlink("/dev/zero", file()); }},
        {"pipe", [&] { ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0); }},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(managed());
        fs::create_directories(managed());
        c.plant();
        http.urls.clear();
        digest.calls = 0;
        http.reply = ok_reply(good, good.size());

        const auto result = run();

        ASSERT_TRUE(result.dir) << result.dir.error();
        EXPECT_EQ(http.urls.size(), 1u);
        EXPECT_EQ(digest.calls, 1) << "only the download is checked";
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file())));
        EXPECT_EQ(read_file(file()), good);
        EXPECT_EQ(read_file(elsewhere), good);
    }
}

// The download's temporary file is always a new one: whatever was put at the name
// it once had stays as it was, and so does what a link planted there points at.
TEST_F(ProvisionTest, NothingPlantedBesideTheCopyIsWrittenTo) {
    const auto victim = root / "victim";
    const auto part = managed() / "eng.traineddata.part";
    const struct {
        const char* name;
        std::function<void()> plant;
    } cases[] = {
        {"file", [&] { write_file(part, "someone else's"); }},
#ifndef _WIN32
        {"link", [&] { fs::create_symlink(victim, part); }},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(managed());
        fs::create_directories(managed());
        write_file(victim, "someone else's");
        c.plant();
        http.reply = ok_reply(good, good.size());

        const auto result = run();

        ASSERT_TRUE(result.dir) << result.dir.error();
        EXPECT_EQ(read_file(file()), good);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file())));
        EXPECT_EQ(read_file(part), "someone else's");
        EXPECT_EQ(read_file(victim), "someone else's");
        EXPECT_EQ(entries(), (std::vector<std::string>{"eng.traineddata", "eng.traineddata.part"}));
    }
}

TEST_F(ProvisionTest, UnknownConfigDirectoryFailsWithoutAMessage) {
    config.reset();
    const auto result = run();
    EXPECT_FALSE(result.dir);
    EXPECT_TRUE(result.no_config_dir);
    EXPECT_TRUE(http.urls.empty());
}

TEST_F(ProvisionTest, DownloadFailuresKeepTheOldFileAndNameTheirCause) {
    HttpOutcome no_response;
    no_response.error = "Couldn't connect to server";
    HttpOutcome not_found;
    not_found.head = HttpHead{404, "Not Found", 9};
    not_found.body = "not found";
    HttpOutcome huge = ok_reply(std::string(16, 'x'), 40'000'000);
    HttpOutcome broken = ok_reply("partial", good.size());
    broken.error = "Transferred a partial file";
    const std::string other(good.size(), 'z');
    const std::uint64_t limit = 33'554'432;

    const struct {
        const char* name;
        HttpOutcome reply;
        std::string message;
        bool body_read;
    } cases[] = {
        {"no response", no_response, "GET " + url + ": Couldn't connect to server", false},
        {"404", not_found, "GET " + url + " -> HTTP 404 Not Found", false},
        {"announced too big", huge, "refusing a 40000000-byte language file", false},
        {"announced limit is allowed", ok_reply("short", limit),
         "expected " + std::to_string(good.size()) + " bytes, got 5", true},
        {"read error", broken, "reading " + url + ": Transferred a partial file", true},
        {"unannounced big body", ok_reply(std::string(40'000, 'x')),
         "reading " + url + ": " + body_limit_error(good.size()), true},
        {"other content", ok_reply(other, other.size()),
         "checksum mismatch: got digest(" + other + ")", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(file(), "old copy");
        http.reply = c.reply;
        http.urls.clear();

        const auto result = run();

        EXPECT_FALSE(result.dir);
        EXPECT_FALSE(result.no_config_dir);
        EXPECT_EQ(result.dir.error(), c.message);
        EXPECT_EQ(http.urls.size(), 1u);
        EXPECT_EQ(http.body_handed_over, c.body_read);
        EXPECT_EQ(read_file(file()), "old copy");
        EXPECT_EQ(entries(), std::vector<std::string>{"eng.traineddata"});
    }
}

TEST_F(ProvisionTest, FileSystemFailuresNameThePathAndTheSystemError) {
    // The config directory is a regular file, so tessdata cannot be made under it.
    write_file(root / "plain", "x");
    config = root / "plain";
    http.reply = ok_reply(good);
    auto result = run();
    EXPECT_EQ(result.dir.error(),
              "cannot create " + (root / "plain" / "tessdata").string() + ": Not a directory");
    EXPECT_TRUE(http.urls.empty());

    // No temporary file can be made.
    config = root / "config";
    const auto temporary = managed() / "eng.traineddata.part.1";
    writer = [&](const fs::path&, std::string_view, const DurableWriteOptions& options) {
        EXPECT_EQ(options.temporary_prefix, "eng.traineddata.part");
        return std::optional<DurableWriteFailure>(
            {DurableWriteFailure::Stage::create, temporary, "No space left on device"});
    };
    result = run();
    EXPECT_EQ(result.dir.error(), "writing " + temporary.string() + ": No space left on device");
    writer = platform::write_file_durably;

    // The final name is a directory that is not empty.
    write_file(file() / "inside", "x");
    result = run();
    EXPECT_EQ(result.dir.error().rfind("renaming into " + file().string() + ": ", 0), 0u)
        << result.dir.error();
    EXPECT_TRUE(fs::is_directory(file()));
}

TEST(ReportLanguageData, SuccessGoesToTheHelperOnly) {
    test::FakeShell shell;
    auto written = std::make_shared<test::PipeRecord>();
    test::FleaHostSetup setup;
    setup.helper = std::make_unique<HelperLink>(std::make_unique<test::RecordingPipe>(written));
    const auto host = test::make_flea_host(shell, std::move(setup));
    std::ostringstream err;

    // A folder name with no UTF-8 form goes to the helper with the unknown part replaced.
#ifdef _WIN32
    const fs::path dir = std::wstring(L"/data/tess") + wchar_t(0xDC00) + L"data";
#else
    const fs::path dir =
        "/data/tess\xff"
        "data";
#endif
    const std::string sha(64, 'e');
    const ProvisionResult found{dir, false, {4113088, sha}, std::nullopt};
    report_language_data(*host, found, err);

    EXPECT_EQ(written->text(),
              "{\"t\":\"tessdata\",\"dir\":\"/data/tess\xEF\xBF\xBD"
              "data\",\"size\":4113088,\"sha256\":\"" +
                  sha + "\"}\n");
    EXPECT_TRUE(err.str().empty());
    // A passed-over override is said on standard error, the rest goes as ever.
    written->clear();
    ProvisionResult passed_over{fs::path("/d"), false, {1, sha}, std::nullopt};
    passed_over.override_refused = "/p/eng.traineddata: a symbolic link";
    report_language_data(*host, passed_over, err);
    EXPECT_EQ(err.str(),
              "flea: TESSDATA_PREFIX is passed over: /p/eng.traineddata: a symbolic link\n");
    EXPECT_EQ(written->text(),
              "{\"t\":\"tessdata\",\"dir\":\"/d\",\"size\":1,\"sha256\":\"" + sha + "\"}\n");
    EXPECT_TRUE(shell.events().empty());
}

TEST(ReportLanguageData, SuccessWithoutAHelperSendsNothing) {
    test::FakeShell shell;
    const auto host = test::make_flea_host(shell);
    std::ostringstream err;
    report_language_data(*host, {fs::path("/data"), false, {}, std::nullopt}, err);
    EXPECT_TRUE(err.str().empty());
    EXPECT_TRUE(shell.events().empty());
}

TEST(ReportLanguageData, FailureWritesOneLineAndTheEvent) {
    const std::string payload =
        flea_error_payload(FleaErrorKind::ocr_unavailable, message_download_failed);
    EXPECT_EQ(payload,
              "{\"kind\":\"ocrUnavailable\",\"message\":\"Couldn't download the text-recognition "
              "data. Check your connection and re-enable the flea tooltip.\"}");
    for (const bool no_config : {false, true}) {
        SCOPED_TRACE(no_config);
        test::FakeShell shell;
        const auto host = test::make_flea_host(shell);
        std::ostringstream err;
        report_language_data(
            *host, {fail("GET x -> HTTP 404 Not Found"), no_config, {}, std::nullopt}, err);
        EXPECT_EQ(err.str(), no_config ? ""
                                       : "flea: could not fetch language data: GET x -> HTTP 404 "
                                         "Not Found\n");
        EXPECT_EQ(shell.events(), (std::vector<test::EmittedEvent>{{"*", "flea:error", payload}}));
    }
}

TEST(PathTextLossy, KeepsValidUtf8AndReplacesTheRest) {
#ifdef _WIN32
    // Windows paths are UTF-16: a lone surrogate is the only name that has no UTF-8.
    const struct {
        std::wstring raw;
        std::string text;
    } cases[] = {
        {L"C:\\Users\\ana", "C:\\Users\\ana"},
        {L"C:\\Users\\J\u00FCrgen\\\u20AC\\\U0001F600",
         "C:\\Users\\J\xC3\xBCrgen\\\xE2\x82\xAC\\\xF0\x9F\x98\x80"},
        {std::wstring(L"C:\\a") + wchar_t(0xD800) + L"b",
         "C:\\a\xEF\xBF\xBD"
         "b"},
    };
#else
    // Linux paths are bytes: anything that is not UTF-8 is replaced.
    const struct {
        std::string raw;
        std::string text;
    } cases[] = {
        {"/home/ana/.config", "/home/ana/.config"},
        {"/home/J\xC3\xBCrgen/\xE2\x82\xAC/\xF0\x9F\x98\x80",
         "/home/J\xC3\xBCrgen/\xE2\x82\xAC/\xF0\x9F\x98\x80"},
        {"/a\xFF"
         "b",
         "/a\xEF\xBF\xBD"
         "b"},
        {"/overlong\xC0\xAF", "/overlong\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"/surrogate\xED\xA0\x80", "/surrogate\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"/cut\xE2\x82", "/cut\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
#endif
    for (const auto& c : cases) EXPECT_EQ(path_text_lossy(fs::path(c.raw)), c.text) << c.text;
}

}  // namespace
}  // namespace pellora::flea_host
