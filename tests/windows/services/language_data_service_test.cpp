// The shell's language-data run on Windows, started as the app starts it: WinHTTP
// fetching from the dev service (web/serve.py) on loopback, the size and SHA-256 of
// this build's configuration, the durable writer under the roaming application data,
// and the outcome told to the helper or to the pages.
//
// Environment (tests/wine/services_test.sh): PELLORA_DEV_ORIGIN, a dev service serving
// the real eng.traineddata; PELLORA_ALTERED_ORIGIN, one serving a copy with one byte
// changed, whose SHA-256 is PELLORA_ALTERED_SHA256; PELLORA_TESSDATA_FILE, the real file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/config.hpp"
#include "app/language_data_env.hpp"
#include "service_support.hpp"
#include "support/fake_shell.hpp"
#include "support/files.hpp"
#include "support/flea_host_fixture.hpp"

namespace pellora::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::read_file;
using test::write_file;

struct RunOutcome {
    std::string helper_input;
    std::vector<test::EmittedEvent> events;
    std::string stderr_text;
};

std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

class LanguageDataService : public ::testing::Test {
  protected:
    void SetUp() override {
        // A prefix holding the file would be used instead of any download.
        ASSERT_EQ(std::getenv("TESSDATA_PREFIX"), nullptr);
        fs::remove_all(managed);
    }

    // One run with the configuration's language data taken from `url`.
    RunOutcome run(const std::string& url) {
        AppConfig config = build_app_config();
        config.language_data.url = url;
        test::FakeShell shell;
        auto written = std::make_shared<test::PipeRecord>();
        test::FleaHostSetup setup;
        setup.helper =
            std::make_unique<flea_host::HelperLink>(std::make_unique<test::RecordingPipe>(written));
        setup.language_data = make_language_data(config);
        auto host = test::make_flea_host(shell, std::move(setup));

        const test::CapturedStderr err;
        host->start_language_data();
        // The run holds the host until it has reported.
        if (!test::eventually([&] { return host.use_count() == 1; }, 180s)) {
            // Its thread still uses this frame's shell: nothing can go on safely.
            std::fprintf(stdout, "the language-data run of %s is still going after 180 s\n",
                         url.c_str());
            std::fflush(stdout);
            std::_Exit(1);
        }
        return {written->text(), shell.events(), err.text()};
    }

    const std::string dev_origin = test::service_env("PELLORA_DEV_ORIGIN");
    const std::string altered_origin = test::service_env("PELLORA_ALTERED_ORIGIN");
    const std::string altered_sha256 = test::service_env("PELLORA_ALTERED_SHA256");
    const std::string published = read_file(test::service_env("PELLORA_TESSDATA_FILE"));
    // Where the shell keeps the file, found independently of the product's own lookup.
    const fs::path managed =
        fs::path(test::service_env("APPDATA")) / build_app_config().identifier / "tessdata";
    const fs::path file = managed / "eng.traineddata";
};

TEST_F(LanguageDataService, ThePublishedFileArrivesOverWinHttpAndReplacesAStaleCopy) {
    ASSERT_EQ(published.size(), build_app_config().language_data.size)
        << "the served file is not the eng.traineddata that this build expects";
    write_file(file, "stale copy");

    const auto outcome = run(dev_origin + "/tessdata/eng.traineddata");
    EXPECT_EQ(outcome.stderr_text, "");
    EXPECT_TRUE(outcome.events.empty());
    std::string escaped;
    for (const char c : managed.string()) {
        if (c == '\\') escaped += '\\';
        escaped += c;
    }
    // With the identity of what was checked, which is all the helper will load.
    const auto& expected = build_app_config().language_data;
    EXPECT_EQ(outcome.helper_input, R"({"t":"tessdata","dir":")" + escaped + R"(","size":)" +
                                        std::to_string(expected.size) + R"(,"sha256":")" +
                                        expected.sha256 + "\"}\n");
    EXPECT_TRUE(read_file(file) == published) << "the file in place differs from the served one";
    // Renamed into place: no temporary file is left beside it.
    EXPECT_EQ(names_in(managed), std::vector<std::string>{"eng.traineddata"});

    // The copy it put there passes the check on the next start, with no request: the
    // server asked this time serves altered bytes, which would be refused.
    EXPECT_EQ(run(altered_origin + "/tessdata/eng.traineddata").helper_input, outcome.helper_input);
    EXPECT_TRUE(read_file(file) == published);
}

TEST_F(LanguageDataService, RefusedDownloadsLeaveTheOldCopyAndSayWhy) {
    const struct {
        std::string url;
        std::string error;
    } cases[] = {
        {dev_origin + "/tessdata/deu.traineddata",
         "GET " + dev_origin + "/tessdata/deu.traineddata -> HTTP 404 Not Found"},
        {altered_origin + "/tessdata/eng.traineddata", "checksum mismatch: got " + altered_sha256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        write_file(file, "old copy");
        const auto outcome = run(c.url);
        EXPECT_EQ(outcome.stderr_text, "flea: could not fetch language data: " + c.error + "\n");
        EXPECT_EQ(outcome.events,
                  (std::vector<test::EmittedEvent>{
                      {"*", "flea:error",
                       R"({"kind":"ocrUnavailable","message":"Couldn't download the )"
                       R"(text-recognition data. Check your connection and re-enable the )"
                       R"(flea tooltip."})"}}));
        EXPECT_EQ(outcome.helper_input, "");
        EXPECT_EQ(read_file(file), "old copy");
        EXPECT_EQ(names_in(managed), std::vector<std::string>{"eng.traineddata"});
    }
}

}  // namespace
}  // namespace pellora::app
