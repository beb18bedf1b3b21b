// Accuracy of tooltip recognition on what players see: every item name of the test
// list, bold and regular, twice, each time at a size from 12 to 24 px (24 px is
// 16 px at 150% display scaling) and in one of four places: over the stash grid,
// over a bright item icon, over an item at the screen's right edge and over one at
// its top edge; narrow and wide tooltips as they come. The fixture game draws each as the game does
// (support/game_scene.hpp) on a private X server, and the real pipeline reads it
// (X11 grab, detection, preprocessing, Tesseract). Every reading goes to a JSON
// lines file; bench/identify_readings.js then prints detection, exact reads and
// identification by the overlay page's matcher per size band, weight, place and
// width, how many readings took the strip, and the wrong identifications.
//   recognition_accuracy [READINGS.jsonl] [--sample-images DIR]
// READINGS.jsonl keeps every reading (else a temporary file); with --sample-images
// the OCR image of every 50th tooltip goes to DIR as a binary PBM, which is how the
// images of tests/data/ocr_images were made.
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
#include "support/game_scene.hpp"

namespace pb = pellora::bench;
namespace helper = pellora::helper;
namespace scan = pellora::scan;
namespace wire = pellora::wire;
using pellora::test::StashCell;

namespace {

constexpr int screen_w = 1280, screen_h = 1024, cell_px = 64;
constexpr int passes = 2;
const char* const places[] = {"grid", "icon", "right edge", "top edge"};

struct Sample {
    std::string name;
    bool bold;
    int px;
    const char* place;
    int x, y;  // the pointer
};

// The same corpus every run: a fixed seed and the generator's raw numbers.
std::vector<Sample> corpus(const std::vector<std::string>& names) {
    const auto cells = pellora::test::stash_cells(screen_w, screen_h, cell_px, names);
    std::vector<const StashCell*> dim, bright, right, top;
    for (const auto& c : cells) {
        (c.bright_icon ? bright : dim).push_back(&c);
        if (c.box.x + c.box.w == screen_w) right.push_back(&c);
        if (c.box.y == 0) top.push_back(&c);
    }
    std::mt19937 random(20261216);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const auto inside = [&](const StashCell& c, int inset) {
        return std::pair{c.box.x + inset + pick(c.box.w - 2 * inset),
                         c.box.y + inset + pick(c.box.h - 2 * inset)};
    };
    std::vector<Sample> out;
    for (int pass = 0; pass < passes; ++pass) {
        for (const auto& name : names) {
            for (const bool bold : {true, false}) {
                Sample s{name, bold, 12 + pick(13), places[pick(4)], 0, 0};
                const std::string place = s.place;
                const auto any = [&](const std::vector<const StashCell*>& from) -> auto& {
                    return *from[static_cast<std::size_t>(pick(static_cast<int>(from.size())))];
                };
                if (place == "grid") {
                    std::tie(s.x, s.y) = inside(any(dim), 4);
                } else if (place == "icon") {
                    std::tie(s.x, s.y) = inside(any(bright), 12);
                } else if (place == "right edge") {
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

}  // namespace

int main(int argc, char** argv) {
    std::string readings_file = (pb::fs::temp_directory_path() / "pellora-readings.jsonl").string();
    std::optional<pb::fs::path> sample_dir;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--sample-images" && i + 1 < argc) {
            sample_dir = argv[++i];
            pb::fs::create_directories(*sample_dir);
        } else {
            readings_file = argv[i];
        }
    }
    std::ofstream readings(readings_file);
    pb::Xvfb xvfb;
    auto game = pb::start_game();
    auto screen = pellora::platform::make_screen();
    Display* display = XOpenDisplay(nullptr);
    helper::ScanWorker worker({screen.get(),
                               pellora::ext::make_tesseract_factory(),
                               {},
                               {pellora::platform::read_regular_file, {}}});
    worker.handle(pellora::helper::SetTessdata{pb::tessdata_dir()});

    std::vector<double> scan_ms, scan_cpu_ms;
    int answered = 0;
    const auto samples = corpus(pb::item_names());
    for (std::size_t index = 0; index < samples.size(); ++index) {
        const Sample& s = samples[index];
        game->write_line("tooltip " + std::to_string(s.px) + (s.bold ? " bold " : " regular ") +
                         std::to_string(s.x) + " " + std::to_string(s.y) + " " + s.name);
        std::istringstream tip(game->expect("tooltip"));
        std::string word;
        int tx, ty, tw, th;
        tip >> word >> tx >> ty >> tw >> th;
        XTestFakeMotionEvent(display, -1, s.x, s.y, CurrentTime);
        XSync(display, False);

        const bool narrow = tw < pellora::test::panel_min_width;
        const auto frame = scan::capture_region(*screen, {s.x, s.y});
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
            char file[32];
            std::snprintf(file, sizeof file, "%04zu-%s.pbm", index, region.found ? "box" : "strip");
            write_pbm(*sample_dir / file, scan::prepare_ocr_image(*frame, region).ocr);
        }

        const auto t0 = std::chrono::steady_clock::now();
        const double cpu0 = thread_cpu_ms();
        const auto msg = worker.handle(pellora::helper::ScanRequest{});
        scan_cpu_ms.push_back(thread_cpu_ms() - cpu0);
        scan_ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
        std::string text;
        if (const auto* r = msg ? std::get_if<pellora::wire::ScanResult>(&*msg) : nullptr) {
            text = r->text;
            ++answered;
        }
        readings << nlohmann::json{{"name", s.name},
                                   {"bold", s.bold},
                                   {"px", s.px},
                                   {"place", s.place},
                                   {"narrow", narrow},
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
    XCloseDisplay(display);
    readings.close();
    if (answered == 0) {
        std::fprintf(stderr,
                     "recognition_accuracy: no scan gave a reading (language data in %s?)\n",
                     pb::tessdata_dir());
        return 1;
    }
    std::printf("Recognition accuracy: %zu names x bold/regular x %d, 12-24 px = %zu tooltips\n",
                pb::item_names().size(), passes, samples.size());
    std::printf("  scan time in the scan worker: median %.1f ms, p95 %.1f ms, max %.1f ms\n",
                percentile(scan_ms, 0.5), percentile(scan_ms, 0.95), percentile(scan_ms, 1.0));
    // On a shared machine wall time mostly measures waiting; the thread's own CPU time
    // is the scan's cost (the engine runs on this thread alone).
    std::printf("  CPU time of a scan: median %.1f ms, p95 %.1f ms, max %.1f ms\n",
                percentile(scan_cpu_ms, 0.5), percentile(scan_cpu_ms, 0.95),
                percentile(scan_cpu_ms, 1.0));
    std::fflush(stdout);
    const std::string identify = "node '" +
                                 (pb::source_dir() / "bench" / "identify_readings.js").string() +
                                 "' '" + readings_file + "'";
    if (std::system(identify.c_str()) != 0) std::printf("  (the tables need node)\n");
    return 0;
}
