// Speed of tooltip recognition on this machine, on a private X server with the
// fixture game: capture, detection, preprocessing, and whole scans inside the
// scan worker with OpenMP limited to one thread and left at its default.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <sstream>
#include <thread>

#include "ext/tesseract_engine.hpp"
#include "helper/scan_worker.hpp"
#include "platform/files.hpp"
#include "platform/helper_devices.hpp"
#include "recognition_support.hpp"
#include "run_timing.hpp"
#include "scan/capture.hpp"
#include "scan/detect.hpp"
#include "scan/preprocess.hpp"

namespace pb = pellora::bench;
namespace helper = pellora::helper;
namespace scan = pellora::scan;
namespace wire = pellora::wire;

namespace {

using pb::Figures;
using pb::time_runs;

void report(const char* what, int runs, Figures f, const char* goal) {
    std::printf("%-58s median %8.3f ms  p90 %8.3f ms  (%d runs; goal %s)\n", what, f.median_ms,
                f.p90_ms, runs, goal);
}

void move_pointer(int x, int y) {
    Display* d = XOpenDisplay(nullptr);
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XSync(d, False);
    XCloseDisplay(d);
}

// Scans in a thread of its own: the OpenMP limit is per thread.
void whole_scans(pellora::scan::Screen& screen, pellora::ext::OcrThreads threads, const char* label,
                 const std::string& expected) {
    std::thread([&] {
        helper::ScanWorker worker({&screen,
                                   pellora::ext::make_tesseract_factory(threads),
                                   {},
                                   {pellora::platform::read_regular_file, {}},
                                   {}});
        worker.handle(pellora::helper::SetTessdata{pb::tessdata_dir()});
        for (int i = 0; i < 3; ++i) worker.handle(pellora::helper::ScanRequest{});  // engine load
        const int runs = 40;
        int read_right = 0;
        std::string last_text;
        // Thread CPU time as well: on a shared, loaded machine wall time mostly measures waiting.
        const auto cpu_ms = [] {
            timespec ts{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
            return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
        };
        const double cpu0 = cpu_ms();
        const auto f = time_runs(runs, [&] {
            auto msg = worker.handle(pellora::helper::ScanRequest{});
            last_text = msg ? pellora::wire::encode_helper_msg(*msg) : "(no answer)";
            if (auto* r = msg ? std::get_if<pellora::wire::ScanResult>(&*msg) : nullptr) {
                std::string text = r->text;
                while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
                    text.pop_back();
                read_right += text == expected;
            }
        });
        const double cpu_per_scan = (cpu_ms() - cpu0) / runs;
        // A figure of scans that did not read the name would time something else.
        if (read_right != runs) {
            std::printf("%-58s no figure: %d of %d runs read \"%s\" (last: %s)\n", label,
                        read_right, runs, expected.c_str(), last_text.c_str());
            return;
        }
        report(label, runs, f, "<= 25 ms");
        std::printf("    scan worker thread CPU time per scan: %.3f ms; every run read the name\n",
                    cpu_per_scan);
    }).join();
}

}  // namespace

int main() {
    pb::Xvfb xvfb;
    auto game = pb::start_game();
    auto screen = pellora::platform::make_screen();
    std::printf(
        "Recognition timings (2-core machine, Xvfb 1280x1024x24, fixture game's busy "
        "screen)\n");

    const pellora::Rect full{100, 80, 1040, 840};
    report("capture 1040x840 (MIT-SHM, XGetImage fallback)", 300,
           time_runs(300, [&] { screen->grab(full); }), "<= 3 ms");

    auto grid = screen->grab(full);
    report("detection, nothing to find (the game's screen, no tooltip)", 300,
           time_runs(300, [&] { scan::detect_tooltip(*grid, 520, 420); }), "<= 3 ms");
    // Worst case: every other row a bright line broken every 119 px, so every
    // pixel of the row band is tested and no run ever reaches 120.
    scan::ScreenFrame dense = *grid;
    for (std::uint32_t y = 0; y < dense.height; ++y) {
        for (std::uint32_t x = 0; x < dense.width; ++x) {
            const std::uint8_t v = (y % 2 == 0 && x % 120 != 119) ? 200 : 10;
            std::fill_n(dense.pixels.begin() + (std::size_t{y} * dense.width + x) * 4, 3, v);
        }
    }
    report("detection, nothing to find (edge pixels everywhere)", 300,
           time_runs(300, [&] { scan::detect_tooltip(dense, 520, 420); }), "<= 3 ms");

    const std::string name = "Can of condensed milk";
    const int cx = 500, cy = 500;
    game->write_line("tooltip 14 bold dark " + std::to_string(cx) + " " + std::to_string(cy) + " " +
                     name);
    game->expect("tooltip");
    move_pointer(cx, cy);
    auto with_tip = scan::capture_region(*screen, {cx, cy});
    const int px = cx - with_tip->left, py = cy - with_tip->top;
    const auto region = scan::detect_tooltip(*with_tip, px, py);
    report("detection, tooltip at the cursor", 1000,
           time_runs(1000, [&] { scan::detect_tooltip(*with_tip, px, py); }), "<= 0.5 ms");
    std::printf("    found %d, box %dx%d\n", region.found, region.width, region.height);

    report("preprocessing 900x700", 50,
           time_runs(50,
                     [&] {
                         scan::prepare_ocr_image(*grid, {70, 70, 900, 700, true});
                     }),
           "<= 20 ms");

    // Each in a fresh thread: both OpenMP limits are per thread in libgomp.
    whole_scans(*screen, pellora::ext::OcrThreads::library,
                "whole scan, one-line name, OpenMP default threads", name);
    whole_scans(*screen, pellora::ext::OcrThreads::one,
                "whole scan, one-line name, OpenMP 1 thread", name);
    return 0;
}
