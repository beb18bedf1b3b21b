// The real helper role driven over its pipes, on a private X server.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "support/child_process.hpp"
#include "support/files.hpp"
#include "support/resident_memory.hpp"
#include "support/scratch_dir.hpp"
#include "support/xvfb.hpp"

namespace pellora::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string pellora_exe = PELLORA_BINARY_DIR "/pellora";

class HelperProtocolTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { shared_xvfb(); }

    std::unique_ptr<ChildProcess> start(std::vector<std::string> extra = {}) {
        std::vector<std::string> argv{pellora_exe, "--hotkey-helper"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        // No language data and no game: every scan fails fast with ocrUnavailable.
        auto helper = std::make_unique<ChildProcess>(argv);
        const auto ready = helper->read_line(20s);
        EXPECT_EQ(ready, R"({"t":"ready","ocr":true})");
        return helper;
    }
};

// Scans asked for while one waits are one scan, so each scan here is asked for
// once the one before it is answered.
TEST_F(HelperProtocolTest, NumbersEveryScanFromOneAndDropsBadLines) {
    auto helper = start();
    helper->write("{\"t\":\"scan\"}\n");
    EXPECT_EQ(helper->read_line(), R"({"t":"scanFailed","id":1,"reason":"ocrUnavailable"})");
    helper->write(
        "{\"t\":\"config\",\"hoverDelayMs\":-5}\n"  // dropped whole
        "{\"t\":\"config\",\"t\":\"scan\"}\n"       // repeated key
        "\n"
        "   \n"
        "not json\n"
        "{\"t\":\"config\"}\n"
        "{\"t\":\"scan\",\"x\":1}\r\n");
    EXPECT_EQ(helper->read_line(), R"({"t":"scanFailed","id":2,"reason":"ocrUnavailable"})");
    helper->write(
        "{\"t\":\"tessdata\"}\n"
        "{\"x\":1,\"t\":\"scan\"}\n");
    EXPECT_EQ(helper->read_line(), R"({"t":"scanFailed","id":3,"reason":"ocrUnavailable"})");
    EXPECT_TRUE(helper->drain_lines(500ms).empty()) << "bad lines must produce no output";
}

std::string failed_scan(int id) {
    return R"({"t":"scanFailed","id":)" + std::to_string(id) + R"(,"reason":"ocrUnavailable"})";
}

// Every way the helper's pipes can end: the helper ends with status 0 at once,
// without waiting for scans still queued. Answers may still trail out, but only
// ones for scans asked before the end, in order.
TEST_F(HelperProtocolTest, EveryEndOfItsPipesEndsTheHelperWithStatusZero) {
    struct Case {
        const char* name;
        std::function<void(ChildProcess&)> end;
        // Scans whose answers may still trail out: ids first..last.
        int first;
        int last;
    };
    const Case cases[] = {
        {"end of input with 200 scans queued",
         [](ChildProcess& helper) {
             std::string burst;
             for (int i = 0; i < 200; ++i) burst += "{\"t\":\"scan\"}\n";
             helper.write(burst);
             helper.close_stdin();
         },
         1, 200},
        // The scan after the bad line is never answered.
        {"a line that is not UTF-8",
         [](ChildProcess& helper) {
             helper.write("{\"t\":\"scan\"}\n{\"t\":\"\xff\"}\n{\"t\":\"scan\"}\n");
         },
         1, 1},
        // The last line is complete without its LF only once input ends, so the
        // end is held back until the first answer came.
        {"a final line without LF, then end of input",
         [](ChildProcess& helper) {
             helper.write("{\"t\":\"scan\"}\n{\"t\":\"scan\"}");
             EXPECT_EQ(helper.read_line(), failed_scan(1));
             helper.close_stdin();
         },
         2, 2},
        {"its output closed",
         [](ChildProcess& helper) {
             helper.close_stdout();
             helper.write("{\"t\":\"scan\"}\n");
         },
         1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto helper = start();
        c.end(*helper);
        EXPECT_EQ(helper->wait_exit(20s), 0);
        int next = c.first;
        for (const auto& line : helper->drain_lines(500ms)) {
            EXPECT_LE(next, c.last) << "an answer after the end: " << line;
            EXPECT_EQ(line, failed_scan(next++));
        }
    }
}

// A 200 MiB line without an LF is dropped as it streams by: the helper keeps at
// most the cap of it, says so once, and reads the next line as usual.
TEST_F(HelperProtocolTest, ALineOverTheCapIsDroppedWithoutGrowingTheHelper) {
    const ScratchDir scratch("helper-long-line");
    const fs::path err = scratch / "err";
    ChildProcess helper({pellora_exe, "--hotkey-helper"}, {}, err.string());
    ASSERT_EQ(helper.read_line(20s), R"({"t":"ready","ocr":true})");
    const long long before_kb = resident_kb(std::to_string(helper.pid()));

    const std::string piece(1 << 20, 'x');
    for (int mib = 0; mib < 200; ++mib) ASSERT_TRUE(helper.write(piece));
    const long long during_kb = resident_kb(std::to_string(helper.pid()));
    helper.write("\n{\"t\":\"scan\"}\n");

    EXPECT_EQ(helper.read_line(20s), R"({"t":"scanFailed","id":1,"reason":"ocrUnavailable"})");
    EXPECT_EQ(read_file(err),
              "flea: dropped a line from the shell of more than 65536 bytes (1 so far)\n");
    const long long after_kb = resident_kb(std::to_string(helper.pid()));
    std::printf(
        "helper resident memory: %lld kB at start, %lld kB with 200 MiB of one line read, "
        "%lld kB after it\n",
        before_kb, during_kb, after_kb);
    ASSERT_GT(before_kb, 0);
    // Reading it whole would take 200 MiB more; a few MiB are the allocator's own.
    EXPECT_LT(std::max(during_kb, after_kb) - before_kb, 32 * 1024);
}

TEST_F(HelperProtocolTest, DebugSwitchChangesNoLineOnTheWire) {
    // Each piece ends in a scan, asked for once the one before it is answered.
    const std::string pieces[] = {
        "{\"t\":\"scan\"}\n",
        "{\"t\":\"tessdata\",\"dir\":\"/nonexistent/tessdata\"}\n{\"t\":\"scan\"}\n",
        "{\"t\":\"scan\"}\n",
    };
    std::vector<std::vector<std::string>> outputs;
    for (const bool debug : {false, true}) {
        auto helper =
            start(debug ? std::vector<std::string>{"--flea-debug"} : std::vector<std::string>{});
        std::vector<std::string> lines;
        for (const auto& piece : pieces) {
            helper->write(piece);
            lines.push_back(helper->read_line().value_or("<none>"));
        }
        outputs.push_back(lines);
    }
    EXPECT_EQ(outputs[0], outputs[1]);
    EXPECT_EQ(outputs[0][2], R"({"t":"scanFailed","id":3,"reason":"ocrUnavailable"})");
}

TEST(HelperWithoutDisplay, ReportsTheHookFailureAndEndsWithStatusZero) {
    const ScratchDir scratch("helper-err");
    const fs::path err = scratch / "stderr.txt";
    ChildProcess helper({pellora_exe, "--hotkey-helper"}, {{"DISPLAY", display_without_server()}},
                        err.string());
    EXPECT_EQ(helper.wait_exit(20s), 0);
    EXPECT_NE(read_file(err).find("hotkey: "), std::string::npos) << read_file(err);
}

TEST(ShellWithoutDisplay, WritesTheFatalReportAndFails) {
    const ScratchDir scratch("shell-err");
    const fs::path err = scratch / "stderr.txt";
    for (const char* arg : {"", "--HOTKEY-HELPER", "--hotkey-helper=1", "--flea-debug"}) {
        std::vector<std::string> argv{pellora_exe};
        if (*arg) argv.emplace_back(arg);
        ChildProcess shell(argv, {{"DISPLAY", display_without_server()}, {"WAYLAND_DISPLAY", ""}},
                           err.string());
        const auto status = shell.wait_exit(30s);
        ASSERT_TRUE(status.has_value()) << arg;
        EXPECT_NE(*status, 0) << arg;
        EXPECT_EQ(read_file(err).rfind("error while running the pellora desktop shell: ", 0), 0u)
            << read_file(err);
    }
}

}  // namespace
}  // namespace pellora::test
