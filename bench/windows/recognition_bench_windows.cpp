// Speed of tooltip recognition in the Windows build (run under Wine by
// bench/wine_recognition.sh): the stages of one scan and whole scans inside the
// scan worker, through the GDI screen and the single-threaded engine, with the
// pointer resting on a tooltip that the fixture game has painted.
//   recognition_bench_windows TESSDATA_DIR EXPECTED_NAME
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "ext/tesseract_engine.hpp"
#include "helper/scan_worker.hpp"
#include "platform/files.hpp"
#include "platform/helper_devices.hpp"
#include "run_timing.hpp"
#include "scan/capture.hpp"
#include "scan/detect.hpp"
#include "scan/preprocess.hpp"

namespace helper = pellora::helper;
namespace scan = pellora::scan;
namespace wire = pellora::wire;

namespace {

double median_ms(int runs, const std::function<void()>& body) {
    return pellora::bench::time_runs(runs, body).median_ms;
}

double thread_cpu_ms() {
    FILETIME created, ended, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user);
    const auto ms = [](FILETIME t) {
        return ((ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e4;
    };
    return ms(kernel) + ms(user);
}

void report(const char* what, int runs, double ms) {
    std::printf("%-52s median %8.3f ms  (%d runs)\n", what, ms, runs);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: recognition_bench_windows TESSDATA_DIR EXPECTED_NAME\n");
        return 2;
    }
    const std::string expected = argv[2];
    auto screen = pellora::platform::make_screen();
    const auto cursor = screen->cursor_position();
    if (!cursor) {
        std::fprintf(stderr, "recognition_bench_windows: no cursor position\n");
        return 1;
    }

    const pellora::Rect full{0, 0, 1024, 768};
    const double capture = median_ms(100, [&] { screen->grab(full); });
    report("capture 1024x768 (GDI BitBlt of the screen)", 100, capture);

    auto frame = scan::capture_region(*screen, *cursor);
    const int px = cursor->x - frame->left, py = cursor->y - frame->top;
    const auto region = scan::detect_tooltip(*frame, px, py);
    const double around = median_ms(100, [&] { scan::capture_region(*screen, *cursor); });
    report("capture around the cursor", 100, around);
    const double detect = median_ms(300, [&] { scan::detect_tooltip(*frame, px, py); });
    report("detection, tooltip at the cursor", 300, detect);
    std::printf("    found %d, box %dx%d\n", region.found, region.width, region.height);
    const double prepare = median_ms(100, [&] { scan::prepare_ocr_image(*frame, region); });
    report("preprocessing the found box", 100, prepare);

    helper::ScanWorker worker({screen.get(),
                               pellora::ext::make_tesseract_factory(),
                               {},
                               {pellora::platform::read_regular_file, {}},
                               {}});
    worker.handle(pellora::helper::SetTessdata{argv[1]});
    for (int i = 0; i < 3; ++i) worker.handle(pellora::helper::ScanRequest{});  // engine load
    const int runs = 40;
    int read_right = 0;
    const double cpu0 = thread_cpu_ms();
    const double scan = median_ms(runs, [&] {
        const auto msg = worker.handle(pellora::helper::ScanRequest{});
        if (const auto* r = msg ? std::get_if<pellora::wire::ScanResult>(&*msg) : nullptr) {
            std::string text = r->text;
            while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
            read_right += text == expected;
        }
    });
    // A figure of scans that did not read the name would time something else.
    if (read_right != runs) {
        std::printf("whole scan: no figure, %d of %d runs read \"%s\"\n", read_right, runs,
                    expected.c_str());
        return 1;
    }
    report("whole scan in the scan worker (engine: 1 thread)", runs, scan);
    std::printf("    main thread CPU time per scan: %.3f ms; every run read the name\n",
                (thread_cpu_ms() - cpu0) / runs);
    std::printf("    of which the engine reading the image: about %.3f ms\n",
                scan - around - detect - prepare);
    return 0;
}
