// Accuracy of tooltip recognition on what players see: every item name of the test
// list, bold and regular, twice, each time at a size from 12 to 24 px (24 px is
// 16 px at 150% display scaling) and in one of four places, on both of the fixture
// game's backdrops (support/game_scene.hpp) of a 1920 x 1080 screen:
// - flat: over the stash's cells, over a bright item icon, over an item at the
//   screen's right edge and over one at its top edge; small name boxes dark;
// - busy (the game's character screen and stash): over any item, over an item by
//   the equipment slots (the stash's first two columns), at the right edge and at
//   the top edge; small name boxes dark and light grey in turn.
// The fixture game draws each tooltip as the game does on a private X server, and
// the real pipeline reads it (X11 grab, detection, preprocessing, Tesseract). Every
// reading goes to a JSON lines file; bench/identify_readings.js then prints
// detection, exact reads and identification by the overlay page's matcher per
// backdrop and per size band, weight, place, width and name box, how many readings
// took the strip, and the wrong identifications.
//   recognition_accuracy [READINGS.jsonl] [--sample-images DIR] [--backdrop flat|busy]
// READINGS.jsonl keeps every reading (else a temporary file); with --sample-images
// the OCR image of every 50th tooltip goes to DIR as a binary PBM, which is how the
// images of tests/data/ocr_images were made; --backdrop reads on that one only.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

#include "ext/tesseract_engine.hpp"
#include "helper/scan_worker.hpp"
#include "platform/files.hpp"
#include "platform/helper_devices.hpp"
#include "recognition_support.hpp"
#include "scan/capture.hpp"
#include "scan/detect.hpp"
#include "scan/preprocess.hpp"
#include "support/catalogue_rows.hpp"
#include "support/game_scene.hpp"

namespace pb = pellora::bench;
namespace helper = pellora::helper;
namespace scan = pellora::scan;
namespace wire = pellora::wire;
using pellora::test::Backdrop;
using pellora::test::StashCell;

namespace {

constexpr int screen_w = 1920, screen_h = 1080;
constexpr int passes = 2;

struct Sample {
    Backdrop backdrop;
    std::string name;
    bool bold;
    int px;
    bool light_box;
    const char* place;
    int x, y;  // the pointer
};

int cell_px(Backdrop backdrop) {
    return backdrop == Backdrop::busy ? 63 : 64;  // the game's pitch at 1920 x 1080
}

// The same corpus every run: a fixed seed and the generator's raw numbers.
std::vector<Sample> corpus(Backdrop backdrop, const std::vector<std::string>& names) {
    const bool busy = backdrop == Backdrop::busy;
    const auto items =
        pellora::test::game_screen(backdrop, screen_w, screen_h, cell_px(backdrop), names).items;
    const int stash_left = std::min_element(items.begin(), items.end(), [](auto& a, auto& b) {
                               return a.box.x < b.box.x;
                           })->box.x;
    // The second place: over a bright icon (flat), by the equipment slots (busy).
    std::vector<const StashCell*> plain, second, right, top;
    for (const auto& c : items) {
        const bool by_slots = c.box.x < stash_left + 2 * cell_px(backdrop);
        ((busy ? by_slots : c.bright_icon) ? second : plain).push_back(&c);
        if (c.box.x + c.box.w >= screen_w - 1) right.push_back(&c);
        if (c.box.y <= 1) top.push_back(&c);
    }
    const char* const places[] = {busy ? "stash" : "grid", busy ? "by the slots" : "icon",
                                  "right edge", "top edge"};
    std::mt19937 random(busy ? 20261218 : 20261216);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const auto inside = [&](const StashCell& c, int inset) {
        return std::pair{c.box.x + inset + pick(c.box.w - 2 * inset),
                         c.box.y + inset + pick(c.box.h - 2 * inset)};
    };
    const auto any = [&](const std::vector<const StashCell*>& from) -> auto& {
        return *from[static_cast<std::size_t>(pick(static_cast<int>(from.size())))];
    };
    std::vector<Sample> out;
    for (int pass = 0; pass < passes; ++pass) {
        for (const auto& name : names) {
            for (const bool bold : {true, false}) {
                const int place = pick(4);
                Sample s{backdrop,      name, bold, 12 + pick(13), busy && out.size() % 2 == 1,
                         places[place], 0,    0};
                if (place == 0) {
                    std::tie(s.x, s.y) = inside(any(plain), 4);
                } else if (place == 1) {
                    std::tie(s.x, s.y) = inside(any(second), busy ? 4 : 12);
                } else if (place == 2) {
                    std::tie(s.x, s.y) = inside(any(right), 4);
                    s.x = std::max(s.x, screen_w - 24);
                } else {
                    std::tie(s.x, s.y) = inside(any(top), 4);
                    s.y = std::min(s.y, 28);
                }
                out.push_back(s);
            }
        }
    }
    return out;
}

// Black-on-white as a binary PBM: 1 = black, rows packed from the high bit.
void write_pbm(const pb::fs::path& file, const scan::GrayImage& image) {
    std::ofstream out(file, std::ios::binary);
    out << "P4\n" << image.width << " " << image.height << "\n";
    const std::size_t row = (image.width + 7) / 8;
    for (std::size_t y = 0; y < image.height; ++y) {
        std::string bits(row, '\0');
        for (std::size_t x = 0; x < image.width; ++x) {
            if (image.pixels[y * image.width + x] == 0) bits[x / 8] |= char(0x80 >> (x % 8));
        }
        out << bits;
    }
}

double thread_cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

double percentile(std::vector<double> ms, double p) {
    std::sort(ms.begin(), ms.end());
    return ms[static_cast<std::size_t>(p * static_cast<double>(ms.size() - 1))];
}

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

struct Timings {
    std::vector<double> wall_ms, cpu_ms;
    int answered = 0;
};

// Reads every sample on the game's screen; one JSON line per reading.
Timings read_samples(pb::Child& game, helper::ScanWorker& worker, pellora::scan::Screen& screen,
                     Display* display, const std::vector<Sample>& samples, std::ostream& readings,
                     const std::optional<pb::fs::path>& sample_dir) {
    Timings t;
    for (std::size_t index = 0; index < samples.size(); ++index) {
        const Sample& s = samples[index];
        game.write_line("tooltip " + std::to_string(s.px) + (s.bold ? " bold " : " regular ") +
                        (s.light_box ? "light " : "dark ") + std::to_string(s.x) + " " +
                        std::to_string(s.y) + " " + s.name);
        std::istringstream tip(game.expect("tooltip"));
        std::string word;
        int tx, ty, tw, th;
        tip >> word >> tx >> ty >> tw >> th;
        XTestFakeMotionEvent(display, -1, s.x, s.y, CurrentTime);
        XSync(display, False);

        const bool narrow = tw < pellora::test::panel_min_width;
        const auto frame = scan::capture_region(screen, {s.x, s.y});
        const auto region = scan::detect_tooltip(*frame, s.x - frame->left, s.y - frame->top);
        const int rx = region.x + frame->left, ry = region.y + frame->top;
        // A wide tooltip: a box of the panel's columns holding all its rows (the
        // vertical walk may go on through dark pixels above or below it). A narrow
        // one: the strip, across the name (8 px in from both ends of its box) and
        // over the box's middle row.
        const bool detected = narrow ? !region.found && rx <= tx + 8 &&
                                           rx + region.width >= tx + tw - 8 && ry <= ty + th / 2 &&
                                           ry + region.height > ty + th / 2
                                     : region.found && rx == tx && region.width == tw && ry <= ty &&
                                           ry + region.height >= ty + th;
        if (sample_dir && index % 50 == 0) {
            char file[48];
            std::snprintf(file, sizeof file, "%s-%04zu-%s.pbm",
                          s.backdrop == Backdrop::busy ? "busy" : "flat", index,
                          region.found ? "box" : "strip");
            write_pbm(*sample_dir / file, scan::prepare_ocr_image(*frame, region).ocr);
        }

        const auto t0 = std::chrono::steady_clock::now();
        const double cpu0 = thread_cpu_ms();
        const auto msg = worker.handle(pellora::helper::ScanRequest{});
        t.cpu_ms.push_back(thread_cpu_ms() - cpu0);
        t.wall_ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
        std::string text;
        if (const auto* r = msg ? std::get_if<pellora::wire::ScanResult>(&*msg) : nullptr) {
            text = r->text;
            ++t.answered;
        }
        readings << nlohmann::json{{"backdrop", s.backdrop == Backdrop::busy ? "busy" : "flat"},
                                   {"name", s.name},
                                   {"bold", s.bold},
                                   {"px", s.px},
                                   {"place", s.place},
                                   {"narrow", narrow},
                                   {"box", narrow ? (s.light_box ? "light" : "dark") : "panel"},
                                   {"strip", !region.found},
                                   {"detected", detected},
                                   {"exact", trimmed(text) == s.name},
                                   {"text", text},
                                   {"pointer", {s.x, s.y}},
                                   {"tooltip", {tx, ty, tw, th}},
                                   {"region", {rx, ry, region.width, region.height}}}
                        .dump()
                 << "\n";
    }
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    std::string readings_file = (pb::fs::temp_directory_path() / "pellora-readings.jsonl").string();
    std::optional<pb::fs::path> sample_dir;
    std::vector<Backdrop> backdrops{Backdrop::flat, Backdrop::busy};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--sample-images" && i + 1 < argc) {
            sample_dir = argv[++i];
            pb::fs::create_directories(*sample_dir);
        } else if (a == "--backdrop" && i + 1 < argc) {
            const auto only = pellora::test::backdrop_named(argv[++i]);
            if (!only) {
                std::fprintf(stderr, "recognition_accuracy: --backdrop is flat or busy\n");
                return 2;
            }
            backdrops = {*only};
        } else {
            readings_file = a;
        }
    }
    std::ofstream readings(readings_file);
    pb::Xvfb xvfb(std::to_string(screen_w) + "x" + std::to_string(screen_h) + "x24");
    auto game = pb::start_game();
    auto screen = pellora::platform::make_screen();
    Display* display = XOpenDisplay(nullptr);
    helper::ScanWorker worker({screen.get(),
                               pellora::ext::make_tesseract_factory(),
                               {},
                               {pellora::platform::read_regular_file, {}},
                               {}});
    worker.handle(pellora::helper::SetTessdata{pb::tessdata_dir()});

    int answered = 0;
    std::size_t tooltips = 0;
    std::vector<std::pair<const char*, Timings>> timings;
    for (const Backdrop backdrop : backdrops) {
        const bool busy = backdrop == Backdrop::busy;
        game->write_line(busy ? "busy" : "flat");
        game->expect("done");
        const auto samples = corpus(backdrop, pb::item_names());
        tooltips += samples.size();
        timings.emplace_back(busy ? "busy" : "flat", read_samples(*game, worker, *screen, display,
                                                                  samples, readings, sample_dir));
        answered += timings.back().second.answered;
    }
    XCloseDisplay(display);
    readings.close();
    if (answered == 0) {
        std::fprintf(stderr,
                     "recognition_accuracy: no scan gave a reading (language data in %s?)\n",
                     pb::tessdata_dir());
        return 1;
    }
    std::printf(
        "Recognition accuracy: %zu names x bold/regular x %d, 12-24 px, %zu backdrop(s) = "
        "%zu tooltips\n",
        pb::item_names().size(), passes, backdrops.size(), tooltips);
    for (const auto& [backdrop, t] : timings) {
        std::printf(
            "  %s: scan time in the scan worker: median %.1f ms, p95 %.1f ms, max %.1f ms\n",
            backdrop, percentile(t.wall_ms, 0.5), percentile(t.wall_ms, 0.95),
            percentile(t.wall_ms, 1.0));
        // On a shared machine wall time mostly measures waiting; the thread's own CPU
        // time is the scan's cost (the engine runs on this thread alone).
        std::printf("  %s: CPU time of a scan: median %.1f ms, p95 %.1f ms, max %.1f ms\n",
                    backdrop, percentile(t.cpu_ms, 0.5), percentile(t.cpu_ms, 0.95),
                    percentile(t.cpu_ms, 1.0));
    }
    std::fflush(stdout);
    const std::string identify = "node '" +
                                 (pb::source_dir() / "bench" / "identify_readings.js").string() +
                                 "' '" + readings_file + "'";
    if (std::system(identify.c_str()) != 0) std::printf("  (the tables need node)\n");
    return 0;
}
