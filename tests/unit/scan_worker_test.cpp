#include "helper/scan_worker.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>

#include "base/path_text.hpp"
#include "scan/alnum.hpp"
#include "support/files.hpp"
#include "support/scratch_dir.hpp"

namespace pellora::helper {
namespace {

using wire::HelperMsg;
using wire::ScanFailed;
using wire::ScanFailReason;
using wire::ScanResult;
using wire::ScanSource;

// A desktop painted in grey levels; grabs copy the asked area out of it.
class FakeScreen : public scan::Screen {
  public:
    FakeScreen(Rect desktop, std::uint8_t background) : desktop_(desktop) {
        levels_.assign(std::size_t(desktop.width) * desktop.height, background);
    }
    void fill(int x, int y, int w, int h, std::uint8_t v) {  // desktop coordinates
        for (int yy = y; yy < y + h; ++yy) {
            for (int xx = x; xx < x + w; ++xx) {
                levels_[std::size_t(yy - desktop_.y) * desktop_.width + (xx - desktop_.x)] = v;
            }
        }
    }
    void tooltip(int x, int y, int w, int rows) {
        fill(x, y, w, rows, 20);
        fill(x, y, w, 1, 200);
    }

    std::optional<Point> cursor;
    bool grab_fails = false;
    int grabs = 0;

    std::optional<Point> cursor_position() override { return cursor; }
    Rect virtual_screen() override { return desktop_; }
    std::optional<scan::ScreenFrame> grab(const Rect& area) override {
        ++grabs;
        if (grab_fails) return std::nullopt;
        scan::ScreenFrame f;
        f.left = area.x;
        f.top = area.y;
        f.width = static_cast<std::uint32_t>(area.width);
        f.height = static_cast<std::uint32_t>(area.height);
        f.pixels.resize(std::size_t(f.width) * f.height * 4);
        for (std::uint32_t y = 0; y < f.height; ++y) {
            for (std::uint32_t x = 0; x < f.width; ++x) {
                const std::uint8_t v =
                    levels_[std::size_t(area.y - desktop_.y + y) * desktop_.width +
                            (area.x - desktop_.x + x)];
                std::uint8_t* p = f.pixels.data() + (std::size_t(y) * f.width + x) * 4;
                p[0] = p[1] = p[2] = v;
            }
        }
        return f;
    }

  private:
    Rect desktop_;
    std::vector<std::uint8_t> levels_;
};

// What the engines saw, shared by the test and every engine the factory made.
struct EngineLog {
    std::vector<std::filesystem::path> inits;
    std::vector<std::string> loaded;  // the language data each engine was built from
    int init_failures_left = 0;
    std::vector<std::pair<std::string, std::string>> variables;
    std::vector<std::vector<std::uint8_t>> images;
    std::optional<scan::Recognition> answer = scan::Recognition{"M4A1\n", 91};
    int live_engines = 0;

    std::vector<std::string> page_modes() const {
        std::vector<std::string> out;
        for (const auto& [k, v] : variables) {
            if (k == "tessedit_pageseg_mode") out.push_back(v);
        }
        return out;
    }
};

class FakeEngine : public scan::OcrEngine {
  public:
    explicit FakeEngine(EngineLog& log) : log_(log) { ++log_.live_engines; }
    ~FakeEngine() override { --log_.live_engines; }
    void set_variable(std::string_view name, std::string_view value) override {
        log_.variables.emplace_back(name, value);
    }
    std::optional<scan::Recognition> recognize(std::span<const std::uint8_t> bmp) override {
        log_.images.emplace_back(bmp.begin(), bmp.end());
        return log_.answer;
    }

  private:
    EngineLog& log_;
};

class ScanWorkerTest : public testing::Test {
  protected:
    // The desktop starts left of and above the origin, as with a second monitor there.
    FakeScreen screen{{-200, -100, 1600, 1000}, 90};
    EngineLog log;

    ScanWorker make_worker(std::optional<std::filesystem::path> debug_dir = std::nullopt) {
        ScanWorkerDeps deps;
        deps.screen = &screen;
        deps.make_engine =
            [this](const std::filesystem::path& dir,
                   std::span<const std::uint8_t> data) -> Result<std::unique_ptr<scan::OcrEngine>> {
            log.inits.push_back(dir);
            log.loaded.emplace_back(data.begin(), data.end());
            if (log.init_failures_left > 0) {
                --log.init_failures_left;
                return fail("no data");
            }
            return std::unique_ptr<scan::OcrEngine>(std::make_unique<FakeEngine>(log));
        };
        deps.debug_dir = std::move(debug_dir);
        if (with_game_check) {
            deps.game_in_front = [this] {
                ++game_checks;
                return game_in_front;
            };
        }
        // Every folder holds "data of <folder>", unless a test put other files.
        deps.language_data.read_file = [this](const std::filesystem::path& file,
                                              std::uint64_t most) -> Result<std::string> {
            ++reads;
            read_limits.push_back(most);
            const auto it = files.find(file.generic_string());
            std::string bytes =
                it != files.end() ? it->second : "data of " + file.parent_path().generic_string();
            if (bytes.starts_with("refused:")) return fail(bytes.substr(8));
            if (bytes.size() > most) return fail("larger than " + std::to_string(most) + " bytes");
            return bytes;
        };
        deps.language_data.sha256_hex = [](std::span<const std::uint8_t> bytes) {
            return "sha(" + std::string(bytes.begin(), bytes.end()) + ")";
        };
        return ScanWorker(std::move(deps));
    }

    std::map<std::string, std::string> files;
    bool with_game_check = true;
    bool game_in_front = true;
    int game_checks = 0;
    int reads = 0;
    std::vector<std::uint64_t> read_limits;

    // A tooltip whose line passes 13 right of and 13 above the cursor.
    void tooltip_at_cursor(Point cursor) {
        screen.cursor = cursor;
        screen.tooltip(cursor.x - 100, cursor.y - 13, 300, 60);
    }

    static HelperMsg scan(ScanWorker& w, ScanSource source = ScanSource::hotkey) {
        auto msg = w.handle(helper::ScanRequest{source});
        EXPECT_TRUE(msg);
        return msg.value_or(HelperMsg{wire::Ready{}});
    }
    static HelperMsg failed(std::uint64_t id, ScanFailReason r) { return ScanFailed{id, r}; }
};

TEST_F(ScanWorkerTest, NoLanguageDataFailsAtOnceAndUsesUpTheId) {
    auto w = make_worker();
    screen.cursor = Point{500, 400};
    EXPECT_EQ(scan(w), failed(1, ScanFailReason::ocr_unavailable));
    EXPECT_EQ(scan(w), failed(2, ScanFailReason::ocr_unavailable));
    EXPECT_EQ(screen.grabs, 0);
    EXPECT_TRUE(log.inits.empty());
    EXPECT_FALSE(w.handle(helper::SetTessdata{"/data"})) << "tessdata answers nothing";
    tooltip_at_cursor({500, 400});
    const auto msg = scan(w);
    ASSERT_TRUE(std::holds_alternative<ScanResult>(msg));
    EXPECT_EQ(std::get<ScanResult>(msg).id, 3u);
}

TEST_F(ScanWorkerTest, FoundTooltipGivesTheResultInScreenPixels) {
    auto w = make_worker();
    w.handle(helper::SetTessdata{"/usr/share/tessdata"});
    EXPECT_TRUE(log.inits.empty()) << "the engine is built by the first scan";
    tooltip_at_cursor({-50, 300});
    const auto msg = scan(w, ScanSource::hover);
    ScanResult want;
    want.id = 1;
    want.text = "M4A1\n";
    want.confidence = 91;
    want.rect = {-150, 287, 300, 61};
    want.cursor = {-50, 300};
    want.fallback = false;
    want.source = ScanSource::hover;
    EXPECT_EQ(msg, HelperMsg{want});
    ASSERT_EQ(log.inits, std::vector<std::filesystem::path>{"/usr/share/tessdata"});
    const std::vector<std::pair<std::string, std::string>> vars = {
        {"user_defined_dpi", "300"},
        {"tessedit_char_whitelist",
         "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 -.()'/&+"},
        {"tessedit_do_invert", "0"},
        {"tessedit_pageseg_mode", "6"}};
    EXPECT_EQ(log.variables, vars);
    EXPECT_EQ(ocr_whitelist.size(), 71u);
    // The engine got the OCR image as a BMP: the 300x61 box, x3, plus the border.
    ASSERT_EQ(log.images.size(), 1u);
    const auto& bmp = log.images[0];
    ASSERT_GT(bmp.size(), 26u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[18] | bmp[19] << 8, 300 * 3 + 16);
    EXPECT_EQ(bmp[22] | bmp[23] << 8, 61 * 3 + 16);
}

TEST_F(ScanWorkerTest, APagesScanReadsTheScreenOnlyWhileTheGameIsInFront) {
    const helper::ScanRequest page{.source = ScanSource::hotkey, .page_asked = true};
    const helper::ScanRequest key{.source = ScanSource::hotkey};
    const helper::ScanRequest hover{.source = ScanSource::hover};
    const struct {
        const char* name;
        helper::ScanRequest request;
        bool with_check, in_front;
        bool read;
        int checks;
    } cases[] = {
        {"a page's, the game in front", page, true, true, true, 1},
        {"a page's, another program in front", page, true, false, false, 1},
        {"a page's, no way to tell", page, false, false, false, 0},
        {"the user's key, another program in front", key, true, false, true, 0},
        {"hover, checked before it was asked", hover, true, false, true, 0},
    };
    for (const auto& c : cases) {
        screen.grabs = 0;
        game_checks = 0;
        with_game_check = c.with_check;
        game_in_front = c.in_front;
        auto w = make_worker();
        w.handle(helper::SetTessdata{"/d"});
        tooltip_at_cursor({500, 400});
        const auto msg = w.handle(c.request);
        ASSERT_TRUE(msg) << c.name;
        if (c.read) {
            EXPECT_TRUE(std::holds_alternative<ScanResult>(*msg)) << c.name;
        } else {
            EXPECT_EQ(*msg, failed(1, ScanFailReason::no_tooltip)) << c.name;
        }
        EXPECT_EQ(screen.grabs, c.read ? 1 : 0) << c.name;
        EXPECT_EQ(game_checks, c.checks) << c.name;
    }
}

TEST_F(ScanWorkerTest, FallbackStripAndPageModeWrittenOnlyWhenItChanges) {
    auto w = make_worker();
    w.handle(helper::SetTessdata{"/d"});
    screen.cursor = Point{700, 500};  // nothing to detect
    auto msg = scan(w);
    ASSERT_TRUE(std::holds_alternative<ScanResult>(msg));
    const auto& r = std::get<ScanResult>(msg);
    EXPECT_TRUE(r.fallback);
    EXPECT_EQ(r.rect, (std::array<std::int32_t, 4>{708, 464, 420, 28}));
    EXPECT_EQ(w.engine_state(), ScanWorker::EngineState::line);
    scan(w);
    EXPECT_EQ(log.page_modes(), (std::vector<std::string>{"7"})) << "same kind: written once";
    tooltip_at_cursor({700, 500});
    scan(w);
    EXPECT_EQ(w.engine_state(), ScanWorker::EngineState::block);
    screen.cursor = Point{100, 100};
    scan(w);
    screen.cursor = Point{700, 500};
    scan(w);
    EXPECT_EQ(log.page_modes(), (std::vector<std::string>{"7", "6", "7", "6"}));
    EXPECT_EQ(log.inits.size(), 1u) << "the engine is reused";
}

TEST_F(ScanWorkerTest, EngineRebuiltOnlyForAnotherDirectoryAndInitRetried) {
    auto w = make_worker();
    tooltip_at_cursor({500, 400});
    log.init_failures_left = 1;
    w.handle(helper::SetTessdata{"/a"});
    EXPECT_EQ(scan(w), failed(1, ScanFailReason::ocr_unavailable));
    EXPECT_EQ(w.engine_state(), ScanWorker::EngineState::none);
    EXPECT_EQ(screen.grabs, 0);
    EXPECT_TRUE(std::holds_alternative<ScanResult>(scan(w))) << "init is retried";
    w.handle(helper::SetTessdata{"/a"});
    w.handle(helper::SetTessdata{"/a/"});  // another path, component by component
    EXPECT_EQ(log.live_engines, 0) << "a different directory deletes the engine at once";
    w.handle(helper::SetTessdata{"/a/"});
    scan(w);
    EXPECT_EQ(log.inits, (std::vector<std::filesystem::path>{"/a", "/a", "/a/"}));
    EXPECT_EQ(log.page_modes(), (std::vector<std::string>{"6", "6"}))
        << "a new engine gets its page mode on its first scan";
    EXPECT_EQ(log.live_engines, 1);
}

TEST_F(ScanWorkerTest, CaptureFailuresAndBlackFrames) {
    auto w = make_worker();
    w.handle(helper::SetTessdata{"/d"});
    screen.cursor = Point{-200 - 520, 0};  // the region lies wholly left of the desktop
    EXPECT_EQ(scan(w), failed(1, ScanFailReason::capture_failed));
    EXPECT_EQ(screen.grabs, 0);
    screen.cursor = Point{300, 300};
    screen.grab_fails = true;
    EXPECT_EQ(scan(w), failed(2, ScanFailReason::capture_failed));
    screen.grab_fails = false;
    screen.fill(-200, -100, 1600, 1000, 3);
    EXPECT_EQ(scan(w), failed(3, ScanFailReason::black));
    EXPECT_TRUE(log.images.empty()) << "nothing reaches recognition";
}

TEST_F(ScanWorkerTest, UnreadableCursorCountsAsOrigin) {
    auto w = make_worker();
    w.handle(helper::SetTessdata{"/d"});
    screen.cursor.reset();
    tooltip_at_cursor({0, 0});
    screen.cursor.reset();
    const auto msg = scan(w);
    ASSERT_TRUE(std::holds_alternative<ScanResult>(msg));
    EXPECT_EQ(std::get<ScanResult>(msg).cursor, (std::array<std::int32_t, 2>{0, 0}));
    EXPECT_EQ(std::get<ScanResult>(msg).rect, (std::array<std::int32_t, 4>{-100, -13, 300, 61}));
}

TEST_F(ScanWorkerTest, JudgementAndConfidence) {
    struct Case {
        const char* name;
        std::optional<scan::Recognition> answer;
        bool success;
        std::uint8_t confidence;
    };
    const std::vector<Case> cases = {
        {"two alphanumerics", scan::Recognition{"AB\n", 90}, false, 0},
        {"three", scan::Recognition{"AB1\n", 90}, true, 90},
        {"punctuation only", scan::Recognition{"- ./() '&+\n", 90}, false, 0},
        {"no text", std::nullopt, false, 0},
        {"empty text", scan::Recognition{"", 0}, false, 0},
        {"invalid UTF-8", scan::Recognition{"AB1\xff", 90}, false, 0},
        {"non-ASCII letters count",
         scan::Recognition{"\xc3\xa9\xc3\x9f"
                           "1",
                           50},
         true, 50},
        {"confidence below 0", scan::Recognition{"ABC", -4}, true, 0},
        {"confidence above 100", scan::Recognition{"ABC", 140}, true, 100},
    };
    auto w = make_worker();
    w.handle(helper::SetTessdata{"/d"});
    tooltip_at_cursor({500, 400});
    std::uint64_t id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.answer = c.answer;
        const auto msg = scan(w);
        ++id;
        if (!c.success) {
            EXPECT_EQ(msg, failed(id, ScanFailReason::no_tooltip));
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<ScanResult>(msg));
        EXPECT_EQ(std::get<ScanResult>(msg).text, c.answer->text) << "untrimmed";
        EXPECT_EQ(std::get<ScanResult>(msg).confidence, c.confidence);
    }
    EXPECT_EQ(log.images.size(), cases.size()) << "one recognition pass per scan";
}

// The engine is built from the bytes the helper read by the opening rules, and,
// when the shell said which file it checked, only from exactly that file: one
// changed since, or that the rules refuse, is a clear scan failure and no engine,
// and every scan tries again.
TEST_F(ScanWorkerTest, LanguageDataIsReadByTheRulesAndCheckedBeforeTheEngineGetsIt) {
    using wire::LanguageDataId;
    const std::string file = "/d/eng.traineddata";
    const std::string good = "the checked data";
    const LanguageDataId checked{good.size(), "sha(" + good + ")"};
    const struct {
        const char* name;
        std::string on_disk;
        std::optional<LanguageDataId> told;
        bool loads;
    } cases[] = {
        {"the checked file", good, checked, true},
        {"same size, other bytes", "the checked date", checked, false},
        {"longer", good + "!", checked, false},
        {"shorter", "the checked", checked, false},
        {"a link, refused by the reader", "refused:a symbolic link", checked, false},
        {"a pipe, refused by the reader", "refused:not a regular file", checked, false},
        {"nothing said: read by the rules only", "other data", std::nullopt, true},
        {"nothing said, and refused", "refused:not a regular file", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log = EngineLog{};
        files[file] = c.on_disk;
        read_limits.clear();
        screen.grabs = 0;
        auto w = make_worker();
        w.handle(helper::SetTessdata{"/d", c.told});
        tooltip_at_cursor({500, 400});
        ::testing::internal::CaptureStderr();
        const auto first = scan(w);
        const auto second = scan(w);
        const std::string err = ::testing::internal::GetCapturedStderr();
        ASSERT_FALSE(read_limits.empty());
        EXPECT_EQ(read_limits[0], c.told ? c.told->size : wire::language_data_max_size);
        if (c.loads) {
            EXPECT_TRUE(std::holds_alternative<ScanResult>(first));
            EXPECT_EQ(log.loaded, std::vector<std::string>{c.on_disk});
            EXPECT_EQ(err, "");
            continue;
        }
        EXPECT_EQ(first, failed(1, ScanFailReason::ocr_unavailable));
        EXPECT_EQ(second, failed(2, ScanFailReason::ocr_unavailable));
        EXPECT_TRUE(log.inits.empty()) << "the engine never saw the file";
        EXPECT_EQ(read_limits.size(), 2u) << "each scan tries again";
        EXPECT_EQ(screen.grabs, 0);
        // Said once, however often it is tried.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(err.rfind("flea: ", 0), 0u) << err;
    }
    // The file put right again is loaded at the next scan.
    log = EngineLog{};
    files[file] = "the checked date";
    auto w = make_worker();
    w.handle(helper::SetTessdata{"/d", checked});
    tooltip_at_cursor({500, 400});
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(scan(w), failed(1, ScanFailReason::ocr_unavailable));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "flea: the language data " +
                  path_text_lossy(std::filesystem::path("/d") / "eng.traineddata") +
                  " changed after it was checked\n");
    files[file] = good;
    EXPECT_TRUE(std::holds_alternative<ScanResult>(scan(w)));
    EXPECT_EQ(log.loaded, std::vector<std::string>{good});
}

// A new file named for the same folder (a new download) makes a new engine.
TEST_F(ScanWorkerTest, AnotherCheckedFileInTheSameFolderRebuildsTheEngine) {
    auto w = make_worker();
    tooltip_at_cursor({500, 400});
    files["/d/eng.traineddata"] = "first";
    w.handle(helper::SetTessdata{"/d", wire::LanguageDataId{5, "sha(first)"}});
    scan(w);
    w.handle(helper::SetTessdata{"/d", wire::LanguageDataId{5, "sha(first)"}});
    scan(w);
    files["/d/eng.traineddata"] = "second";
    w.handle(helper::SetTessdata{"/d", wire::LanguageDataId{6, "sha(second)"}});
    scan(w);
    EXPECT_EQ(log.loaded, (std::vector<std::string>{"first", "second"}));
}

TEST(Alnum, UnicodeAlphabeticAndNumericCategories) {
    const std::vector<std::pair<const char*, std::size_t>> cases = {
        {"AK-74M (5.45x39)", 11},
        {"\xc3\x9f", 1},          // sharp s, Ll
        {"\xd9\xa3", 1},          // Arabic-Indic three, Nd
        {"\xe2\x85\xab", 1},      // Roman numeral twelve, Nl
        {"\xc2\xbd", 1},          // one half, No
        {"\xcd\x85", 1},          // combining ypogegrammeni: Alphabetic, though a mark
        {"\xcc\x81", 0},          // combining acute: not Alphabetic
        {"\xe3\x80\x81", 0},      // ideographic comma
        {"\xe4\xb8\xad", 1},      // CJK ideograph, Lo
        {"\xf0\x9f\x98\x80", 0},  // emoji
        {"\xf0\x9d\x90\x80", 1},  // mathematical bold A
        {" \n\t", 0},
    };
    for (const auto& [text, count] : cases) EXPECT_EQ(scan::count_alnum(text), count) << text;
    EXPECT_FALSE(scan::count_alnum("\xc3"));
    EXPECT_FALSE(scan::is_unicode_alnum(0x10FFFF));
    EXPECT_TRUE(scan::is_unicode_alnum(U'z'));
    EXPECT_FALSE(scan::is_unicode_alnum(U'_'));
}

TEST_F(ScanWorkerTest, DebugImagesNamedByTheScanId) {
    const test::ScratchDir scratch{"scan"};
    const std::filesystem::path& dir = scratch.path();
    auto w = make_worker(dir);
    screen.cursor = Point{500, 400};
    for (int i = 0; i < 6; ++i) scan(w);  // ids 1-6 fail: no language data yet
    w.handle(helper::SetTessdata{"/d"});
    tooltip_at_cursor({500, 400});
    log.answer = scan::Recognition{"x", 10};
    EXPECT_EQ(scan(w), failed(7, ScanFailReason::no_tooltip));
    const auto raw = dir / "flea-7-raw.bmp";
    const auto ocr = dir / "flea-7-ocr.bmp";
    ASSERT_TRUE(std::filesystem::exists(raw));
    ASSERT_TRUE(std::filesystem::exists(ocr));
    EXPECT_EQ(std::filesystem::file_size(raw), 1078u + 300 * 61);  // width 300: no padding
    const std::string file = test::read_file(ocr);
    const std::vector<std::uint8_t> bytes(file.begin(), file.end());
    EXPECT_EQ(bytes, log.images.back()) << "the OCR dump is the image the engine read";

    screen.fill(-200, -100, 1600, 1000, 0);
    EXPECT_EQ(scan(w), failed(8, ScanFailReason::black));
    EXPECT_FALSE(std::filesystem::exists(dir / "flea-8-raw.bmp"));
}

TEST(RunScanWorker, ReadyFirstThenOneLinePerScanUntilTheQueueCloses) {
    helper::JobQueue jobs;
    auto [lines, line_rx] = make_channel<std::string>();
    // Two scans asked for before the worker starts are one scan.
    jobs.post(helper::ScanRequest{ScanSource::hover});
    jobs.post(helper::SetTessdata{"/d"});
    jobs.post(helper::ScanRequest{ScanSource::hotkey});
    jobs.close();
    run_scan_worker(jobs, std::move(lines), ScanWorkerDeps{});
    EXPECT_EQ(line_rx.recv(), R"({"t":"ready","ocr":true})");
    EXPECT_EQ(line_rx.recv(), R"({"t":"scanFailed","id":1,"reason":"ocrUnavailable"})");
    EXPECT_FALSE(line_rx.recv());
}

}  // namespace
}  // namespace pellora::helper
