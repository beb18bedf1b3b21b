// Hotkey chords and hover tracking of the real helper, on a private X server,
// with input made by XTEST and test windows standing in for the game and for
// another program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.hpp"
#include "support/files.hpp"
#include "support/scratch_dir.hpp"
#include "support/xvfb.hpp"

namespace pellora::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string pellora_exe = PELLORA_BINARY_DIR "/pellora";
const std::string key_window_exe = PELLORA_BINARY_DIR "/tools/key_window";
const std::string driver_exe = PELLORA_BINARY_DIR "/tools/xinput_driver";

void drive(std::vector<std::string> commands) {
    commands.insert(commands.begin(), driver_exe);
    ChildProcess driver(std::move(commands));
    ASSERT_EQ(driver.wait_exit(20s), 0);
}

// A test window under a program name of our choosing.
class TestWindow {
  public:
    TestWindow(const fs::path& dir, const std::string& program, std::vector<std::string> geometry) {
        const fs::path exe = dir / program;
        if (!fs::exists(exe)) fs::copy_file(key_window_exe, exe);
        geometry.insert(geometry.begin(), exe.string());
        start(std::move(geometry));
    }
    // The test window with an argv[0] of our choosing, as a loader such as a
    // compatibility layer sets it for the Windows program it runs.
    TestWindow(const std::string& argv0, const std::string& geometry) {
        start({"/bin/bash", "-c", "exec -a '" + argv0 + "' " + key_window_exe + " " + geometry});
    }
    const std::string& id() const { return id_; }
    pid_t pid() const { return process_->pid(); }
    // Lines up to and including `last`.
    std::vector<std::string> lines_until(const std::string& last) {
        std::vector<std::string> lines;
        while (auto line = process_->read_line(20s)) {
            if (line->empty()) break;
            lines.push_back(*line);
            if (*line == last) break;
        }
        return lines;
    }

  private:
    void start(std::vector<std::string> argv) {
        process_ = std::make_unique<ChildProcess>(std::move(argv));
        const auto ready = process_->read_line(20s);
        EXPECT_TRUE(ready && ready->starts_with("ready ")) << ready.value_or("(nothing)");
        if (ready && ready->starts_with("ready ")) id_ = ready->substr(6);
    }

    std::unique_ptr<ChildProcess> process_;
    std::string id_;
};

class HelperInputTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { shared_xvfb(); }

    void SetUp() override {
        helper_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{pellora_exe, "--hotkey-helper"});
        ASSERT_EQ(helper_->read_line(20s), R"({"t":"ready","ocr":true})");
    }
    void TearDown() override { helper_.reset(); }

    // The hooks go live a moment after "ready": chord until one is heard.
    void wait_for_hooks() {
        for (int attempt = 0; attempt < 50; ++attempt) {
            drive({"key", "down", "Control_R", "tap", "Up", "key", "up", "Control_R"});
            if (helper_->read_line(400ms) == "floor up") {
                helper_->drain_lines(500ms);
                return;
            }
        }
        FAIL() << "the helper never reported a chord";
    }

    const test::ScratchDir scratch_{"input"};
    const fs::path dir_ = scratch_.path();
    std::unique_ptr<ChildProcess> helper_;
};

TEST_F(HelperInputTest, TallyChordReachesTheHelperAndTheFocusedWindow) {
    TestWindow window(dir_, "key_window", {"0", "0", "1280", "1024"});
    wait_for_hooks();
    window.lines_until("release Control_R");

    drive({"tap", "F2", "key", "down", "Control_R", "key", "down", "F2", "key", "up", "F2", "key",
           "up", "Control_R"});
    EXPECT_EQ(helper_->read_line(20s), R"({"t":"tally","action":"add"})");
    EXPECT_EQ(helper_->drain_lines(1s), std::vector<std::string>{}) << "F2 alone sends nothing";
    EXPECT_EQ(window.lines_until("release Control_R"),
              (std::vector<std::string>{"press F2", "release F2", "press Control_R", "press F2",
                                        "release F2", "release Control_R"}));
}

TEST_F(HelperInputTest, LetterAndNumberChord) {
    TestWindow window(dir_, "key_window", {"0", "0", "1280", "1024"});
    wait_for_hooks();
    drive({"key", "down", "Control_R", "tap", "b", "tap", "0", "tap", "0", "tap", "7", "key", "up",
           "Control_R"});
    EXPECT_EQ(helper_->read_line(20s), "focus B");
    EXPECT_EQ(helper_->read_line(20s), "toggle B 7");
    drive({"key", "down", "Control_R", "tap", "g", "tap", "Shift_L", "tap", "3", "key", "up",
           "Control_R"});
    EXPECT_EQ(helper_->read_line(20s), "focus G");
    EXPECT_EQ(helper_->drain_lines(1s), std::vector<std::string>{}) << "Shift cancels the chord";
}

TEST_F(HelperInputTest, HoverScansOnlyWithTheGameInFront) {
    helper_->write(R"({"t":"config","enabled":true,"autoHover":true,"hoverDelayMs":180})"
                   "\n");
    TestWindow other(dir_, "other_program", {"0", "0", "640", "1024"});
    wait_for_hooks();

    drive({"move", "300", "300", "move", "302", "301"});
    EXPECT_EQ(helper_->drain_lines(2s), std::vector<std::string>{})
        << "a rest over another program starts nothing";

    // The game takes the focus; the pointer has not moved and the rest is pending.
    TestWindow game(dir_, "EscapeFromTarkov.exe", {"640", "0", "640", "1024"});
    EXPECT_EQ(helper_->read_line(20s), R"({"t":"scanFailed","id":1,"reason":"ocrUnavailable"})");
    EXPECT_EQ(helper_->drain_lines(1500ms), std::vector<std::string>{}) << "one scan per rest";

    drive({"move", "900", "300"});  // onto the game's window, far from the last scan
    EXPECT_EQ(helper_->read_line(20s), R"({"t":"hoverLeave"})");
    EXPECT_EQ(helper_->read_line(20s), R"({"t":"scanFailed","id":2,"reason":"ocrUnavailable"})");
    EXPECT_EQ(helper_->drain_lines(1500ms), std::vector<std::string>{});

    drive({"move", "940", "300"});  // 40 px: still near the scan, a new rest
    EXPECT_EQ(helper_->read_line(20s), R"({"t":"scanFailed","id":3,"reason":"ocrUnavailable"})");
    drive({"move", "981", "300"});  // 41 px from that scan
    EXPECT_EQ(helper_->read_line(20s), R"({"t":"hoverLeave"})");
}

// The server knows which process made a window; a false _NET_WM_PID does not
// make another program the game.
TEST_F(HelperInputTest, ClaimedGamePidDoesNotCount) {
    helper_->write(R"({"t":"config","enabled":true,"autoHover":true,"hoverDelayMs":50})"
                   "\n");
    TestWindow game(dir_, "EscapeFromTarkov.exe", {"0", "0", "640", "1024"});
    TestWindow liar(dir_, "key_window", {"640", "0", "640", "1024", std::to_string(game.pid())});
    wait_for_hooks();
    drive({"move", "900", "300"});
    EXPECT_EQ(helper_->drain_lines(2s), std::vector<std::string>{});
    drive({"click", "300", "300"});  // the game takes the focus
    EXPECT_EQ(helper_->read_line(20s), R"({"t":"scanFailed","id":1,"reason":"ocrUnavailable"})");
}

// With a window manager, its active window decides, not the keyboard focus.
TEST_F(HelperInputTest, HoverFollowsTheActiveWindow) {
    helper_->write(R"({"t":"config","enabled":true,"autoHover":true,"hoverDelayMs":50})"
                   "\n");
    TestWindow game(dir_, "EscapeFromTarkov.exe", {"0", "0", "640", "1024"});
    TestWindow other(dir_, "key_window", {"640", "0", "640", "1024"});  // has the focus
    wait_for_hooks();
    drive({"active", game.id(), "move", "900", "300"});
    EXPECT_EQ(helper_->read_line(20s), R"({"t":"scanFailed","id":1,"reason":"ocrUnavailable"})");
    drive({"active", other.id(), "move", "300", "300"});
    EXPECT_EQ(helper_->read_line(20s), R"({"t":"hoverLeave"})");
    EXPECT_EQ(helper_->drain_lines(2s), std::vector<std::string>{});
}

// A Windows game run by a loader: the executable is the loader, argv[0] the game.
TEST_F(HelperInputTest, GameNamedByItsArgvZero) {
    helper_->write(R"({"t":"config","enabled":true,"autoHover":true,"hoverDelayMs":50})"
                   "\n");
    TestWindow other("C:\\Games\\EFT\\BsgLauncher.exe", "0 0 1280 1024");
    wait_for_hooks();
    drive({"move", "300", "300"});
    EXPECT_EQ(helper_->drain_lines(2s), std::vector<std::string>{});
    TestWindow game("Z:\\games/EFT\\escapefromtarkov.exe", "0 0 1280 1024");
    EXPECT_EQ(helper_->read_line(20s), R"({"t":"scanFailed","id":1,"reason":"ocrUnavailable"})");
}

TEST_F(HelperInputTest, HoverOffRecordsNothing) {
    helper_->write(R"({"t":"config","enabled":true,"autoHover":false,"hoverDelayMs":50})"
                   "\n");
    TestWindow game(dir_, "EscapeFromTarkov.exe", {"0", "0", "1280", "1024"});
    wait_for_hooks();
    drive({"move", "500", "500", "sleep", "500", "move", "600", "600", "sleep", "500"});
    EXPECT_EQ(helper_->drain_lines(3s), std::vector<std::string>{});

    // The same rests with hover on do scan: the quiet above was hover being off.
    helper_->write(R"({"t":"config","enabled":true,"autoHover":true,"hoverDelayMs":50})"
                   "\n");
    drive({"move", "500", "500", "sleep", "500", "move", "600", "600", "sleep", "500"});
    EXPECT_EQ(helper_->read_line(20s), R"({"t":"scanFailed","id":1,"reason":"ocrUnavailable"})");
}

TEST(HelperInputFailure, WithoutADisplayTheHelperSaysWhyAndEnds) {
    const test::ScratchDir scratch("input");
    const fs::path log = scratch / "stderr.txt";
    ChildProcess helper({pellora_exe, "--hotkey-helper"}, {{"DISPLAY", ":54321"}}, log.string());
    EXPECT_EQ(helper.wait_exit(20s), 0);
    std::istringstream in(test::read_file(log));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    EXPECT_THAT(lines, ::testing::IsSupersetOf({"flea: cannot open X display \":54321\"",
                                                "hotkey: cannot open X display \":54321\""}));
}

}  // namespace
}  // namespace pellora::test
