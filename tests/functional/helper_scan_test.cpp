// The real helper reading item names from the fixture game's tooltips, on a
// private X server, through the whole capture-to-OCR pipeline.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "ext/sha256.hpp"
#include "support/child_process.hpp"
#include "support/files.hpp"
#include "support/scratch_dir.hpp"
#include "support/xvfb.hpp"
#include "wire/protocol.hpp"

// Last: Xlib's macros (None, Bool) clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace pellora::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string tessdata_line = R"({"t":"tessdata","dir":"/usr/share/tesseract-ocr/5/tessdata"})"
                                  "\n";
const fs::path items_file = PELLORA_SOURCE_DIR "/tests/data/item_names.txt";

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    std::string name;
};

// "tooltip X Y W H NAME" / "cell I X Y W H NAME" lines of the fixture game.
Box parse_box(const std::string& line, bool with_index) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    if (with_index) in >> word;
    Box b;
    in >> b.x >> b.y >> b.w >> b.h >> std::ws;
    std::getline(in, b.name);
    return b;
}

std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

class HelperScanTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { shared_xvfb(); }

    void SetUp() override {
        // The game check compares executable names; debug images land next to the helper.
        fs::copy_file(PELLORA_BINARY_DIR "/tools/fake_game", dir_ / "EscapeFromTarkov.exe");
        fs::copy_file(PELLORA_BINARY_DIR "/pellora", dir_ / "pellora");
        display_ = XOpenDisplay(nullptr);
        ASSERT_TRUE(display_);
    }
    void TearDown() override {
        helper_.reset();
        game_.reset();
        if (display_) XCloseDisplay(display_);
    }

    // Starts the game and waits until it has drawn; returns its item cells by name.
    std::map<std::string, Box> start_game(std::vector<std::string> options) {
        std::vector<std::string> argv{(dir_ / "EscapeFromTarkov.exe").string(), "--report"};
        argv.insert(argv.end(), options.begin(), options.end());
        game_ = std::make_unique<ChildProcess>(argv);
        std::map<std::string, Box> cells;
        while (auto line = game_->read_line(20s)) {
            if (line->starts_with("cell ")) {
                Box b = parse_box(*line, true);
                cells[b.name] = b;
            }
            if (line->starts_with("tooltip ")) tooltip_ = parse_box(*line, false);
            if (*line == "ready") return cells;
        }
        ADD_FAILURE() << "the fixture game did not start";
        return cells;
    }

    void start_helper(std::vector<std::string> options = {}) {
        std::vector<std::string> argv{(dir_ / "pellora").string(), "--hotkey-helper"};
        argv.insert(argv.end(), options.begin(), options.end());
        helper_ = std::make_unique<ChildProcess>(argv);
        EXPECT_EQ(helper_->read_line(20s), R"({"t":"ready","ocr":true})");
    }

    void move_pointer(int x, int y) {
        XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
        XSync(display_, False);
    }

    // Rests the pointer on an item and waits for the game to draw its tooltip.
    Box hover(const Box& cell) {
        move_pointer(cell.x + cell.w / 2, cell.y + cell.h / 2);
        while (auto line = game_->read_line(20s)) {
            if (line->starts_with("tooltip ")) return parse_box(*line, false);
        }
        ADD_FAILURE() << "no tooltip for " << cell.name;
        return {};
    }

    wire::HelperMsg scan() {
        helper_->write("{\"t\":\"scan\"}\n");
        const auto line = helper_->read_line(30s);
        EXPECT_TRUE(line) << "no answer to a scan";
        auto msg = wire::decode_helper_msg(line.value_or(""));
        EXPECT_TRUE(msg) << msg.error() << ": " << line.value_or("");
        return msg.value_or(wire::HelperMsg{wire::Cycle{}});
    }

    const test::ScratchDir scratch_{"helper-scan"};
    const fs::path dir_ = scratch_.path();
    Display* display_ = nullptr;
    std::unique_ptr<ChildProcess> game_;
    std::unique_ptr<ChildProcess> helper_;
    std::optional<Box> tooltip_;
};

// The helper tests and the demo take the game's tooltip as drawn where the pointer
// rests, however quickly it got there: a move that arrives while the game draws the
// previous tooltip is drawn too, without waiting for a further event.
TEST_F(HelperScanTest, FixtureGameDrawsTheTooltipWhereQuickMovesEnd) {
    auto cells = start_game({"--items", items_file.string(), "--backdrop", "flat"});
    const std::vector<std::string> names{"M4A1", "AKM", "Bolts", "Gas analyzer"};
    for (int round = 0; round < 12; ++round) {
        const Box& first = cells[names[round % names.size()]];
        const Box& last = cells[names[(round + 1) % names.size()]];
        SCOPED_TRACE(testing::Message() << "round " << round << ": " << last.name);
        ASSERT_FALSE(first.name.empty());
        ASSERT_FALSE(last.name.empty());
        move_pointer(first.x + first.w / 2, first.y + first.h / 2);
        move_pointer(last.x + last.w / 2, last.y + last.h / 2);
        std::optional<Box> drawn;
        while (auto line = game_->read_line(5s)) {
            if (!line->starts_with("tooltip ")) continue;
            drawn = parse_box(*line, false);
            if (drawn->name == last.name) break;
        }
        ASSERT_TRUE(drawn && drawn->name == last.name) << "the game stopped at the move before";
    }
}

// On the game's busy inventory screen, its stash dark around the tooltip.
TEST_F(HelperScanTest, ReadsTheHoveredItemsNameOnceLanguageDataIsKnown) {
    auto cells = start_game({"--items", items_file.string()});
    start_helper({"--flea-debug"});

    // Before any language data nothing is captured, and the id is used up.
    EXPECT_EQ(scan(), wire::HelperMsg(wire::ScanFailed{1, wire::ScanFailReason::ocr_unavailable}));
    EXPECT_FALSE(fs::exists(dir_ / "flea-1-raw.bmp"));

    helper_->write(tessdata_line);
    std::uint64_t id = 1;
    // Names whose tooltips the detection finds at 14 px bold (the middle column of
    // some bold names crosses a solid glyph stroke, which ends the vertical walk).
    for (const std::string name :
         {"Mosin-Nagant M91/30 7.62x54R bolt-action rifle",
          "HK MP5 9x19 submachine gun (Navy 3 Round Burst)", "Can of condensed milk"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(cells.count(name));
        const Box& cell = cells[name];
        const Box tip = hover(cell);
        const auto msg = scan();
        ++id;
        ASSERT_TRUE(std::holds_alternative<wire::ScanResult>(msg));
        const auto& r = std::get<wire::ScanResult>(msg);
        EXPECT_EQ(r.id, id);
        EXPECT_EQ(trimmed(r.text), name);
        EXPECT_FALSE(r.fallback);
        // The panel, plus the row under it where the downward walk stops.
        EXPECT_EQ(r.rect, (std::array<std::int32_t, 4>{tip.x, tip.y, tip.w, tip.h + 1}));
        EXPECT_EQ(r.cursor,
                  (std::array<std::int32_t, 2>{cell.x + cell.w / 2, cell.y + cell.h / 2}));
        EXPECT_EQ(r.source, wire::ScanSource::hotkey);

        // Debug images of this scan, named by its id: the grey box and the OCR image.
        const auto stem = dir_ / ("flea-" + std::to_string(id));
        for (const auto& [suffix, w, h] :
             {std::tuple{"-raw.bmp", tip.w, tip.h + 1},
              std::tuple{"-ocr.bmp", 3 * tip.w + 16, 3 * (tip.h + 1) + 16}}) {
            std::ifstream in(stem.string() + suffix, std::ios::binary);
            ASSERT_TRUE(in) << stem.string() + suffix;
            std::vector<unsigned char> head(26);
            in.read(reinterpret_cast<char*>(head.data()), 26);
            EXPECT_EQ(head[0], 'B');
            EXPECT_EQ(head[18] | head[19] << 8, w);
            EXPECT_EQ(head[22] | head[23] << 8, h);
        }
    }
}

TEST_F(HelperScanTest, FallbackStripReadsTheSmallNameBoxBesideThePointerDarkOrLight) {
    // A name too short for a detectable panel, over the game's busy stash, its small
    // box dark or light grey: the box in the strip (8 right of and 36 above the
    // pointer, 420 x 28) is read alone.
    const fs::path few = dir_ / "few.txt";
    std::ofstream(few) << "M4A1\nBolts\nAI-2 medkit\nSplint\nGas analyzer\n";
    const int cx = 600, cy = 560;
    for (const char* box : {"dark", "light"}) {
        SCOPED_TRACE(box);
        start_game({"--items", few.string(), "--name-box", box, "--always-tooltip", "--item",
                    "Bolts", "--at", std::to_string(cx), std::to_string(cy)});
        ASSERT_TRUE(tooltip_);
        ASSERT_LT(tooltip_->w, 120);
        start_helper();
        helper_->write(tessdata_line);
        move_pointer(cx, cy);
        const auto msg = scan();
        ASSERT_TRUE(std::holds_alternative<wire::ScanResult>(msg));
        const auto& r = std::get<wire::ScanResult>(msg);
        EXPECT_TRUE(r.fallback);
        EXPECT_EQ(r.rect, (std::array<std::int32_t, 4>{cx + 8, cy - 36,
                                                       tooltip_->x + tooltip_->w - (cx + 8), 28}));
        EXPECT_EQ(trimmed(r.text), "Bolts");
        helper_.reset();
        game_.reset();
    }
}

// The helper loads only the language file the shell checked: one changed after
// the check (same size) or put there as a pipe is a clear scan failure, never a
// dead or stuck helper, and once the checked bytes are back it reads as before.
TEST_F(HelperScanTest, LanguageDataChangedAfterItsCheckIsRefusedAndTheHelperLives) {
    const fs::path data = dir_ / "tessdata";
    fs::create_directories(data);
    const fs::path file = data / "eng.traineddata";
    fs::copy_file("/usr/share/tesseract-ocr/5/tessdata/eng.traineddata", file);
    const std::string good = read_file(file);
    const std::string sha =
        ext::sha256_hex({reinterpret_cast<const std::uint8_t*>(good.data()), good.size()});
    const std::string checked_line = R"({"t":"tessdata","dir":")" + data.string() + R"(","size":)" +
                                     std::to_string(good.size()) + R"(,"sha256":")" + sha + "\"}\n";
    auto cells = start_game({"--items", items_file.string()});
    const std::string name = "Can of condensed milk";
    ASSERT_TRUE(cells.count(name));
    hover(cells[name]);

    const auto put = [&](const std::string& bytes) {
        fs::remove(file);
        std::ofstream(file, std::ios::binary) << bytes;
    };
    std::string altered = good;
    for (std::size_t at = 1000; at < altered.size(); at += altered.size() / 7) altered[at] ^= 0x5a;
    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"same size, other bytes", [&] { put(altered); }},
        {"a pipe",
         [&] {
             fs::remove(file);
             ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
         }},
    };
    std::uint64_t id = 0;
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        start_helper();
        id = 0;
        // Checked as it was, changed before the first scan builds the engine.
        helper_->write(checked_line);
        c.change();
        EXPECT_EQ(scan(),
                  wire::HelperMsg(wire::ScanFailed{++id, wire::ScanFailReason::ocr_unavailable}));
        EXPECT_EQ(scan(),
                  wire::HelperMsg(wire::ScanFailed{++id, wire::ScanFailReason::ocr_unavailable}));
        put(good);
        const auto msg = scan();
        ASSERT_TRUE(std::holds_alternative<wire::ScanResult>(msg));
        EXPECT_EQ(std::get<wire::ScanResult>(msg).id, ++id);
        EXPECT_EQ(trimmed(std::get<wire::ScanResult>(msg).text), name);
        helper_.reset();
    }
}

TEST_F(HelperScanTest, AllBlackScreenIsReportedAsBlack) {
    start_game({"--black"});
    start_helper();
    helper_->write(tessdata_line);
    move_pointer(640, 500);
    EXPECT_EQ(scan(), wire::HelperMsg(wire::ScanFailed{1, wire::ScanFailReason::black}));
}

// A scan a page asks for reads the screen only while the game is in front: over
// the black game with another program in front, no grab sees the black.
TEST_F(HelperScanTest, APagesScanReadsNothingWhileAnotherProgramIsInFront) {
    start_game({"--black"});
    start_helper();
    helper_->write(tessdata_line);
    fs::copy_file(PELLORA_BINARY_DIR "/tools/key_window", dir_ / "other_program");
    ChildProcess other({(dir_ / "other_program").string(), "0", "0", "20", "20"});
    const auto ready = other.read_line(20s);
    ASSERT_TRUE(ready && ready->starts_with("ready ")) << ready.value_or("(nothing)");
    move_pointer(900, 700);  // all that a grab here could see is the black game
    EXPECT_EQ(scan(), wire::HelperMsg(wire::ScanFailed{1, wire::ScanFailReason::no_tooltip}));
}

}  // namespace
}  // namespace pellora::test
