// Accuracy of tooltip recognition: every item name of the test list, bold and
// regular, 12-16 px, drawn as the fixture game's tooltip on a private X server
// and read through the real pipeline (X11 grab, detection, preprocessing,
// Tesseract). Prints the detection rate, the exact-read rate, the scan times and
// how many readings the overlay page's matcher identifies (bench/identify_readings.js).
//   recognition_accuracy [READINGS.jsonl]   keeps every reading there (else a temporary file)
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "ext/tesseract_engine.hpp"
#include "helper/scan_worker.hpp"
#include "platform/helper_devices.hpp"
#include "recognition_support.hpp"
#include "scan/capture.hpp"
#include "scan/detect.hpp"

namespace pb = pellora::bench;
namespace helper = pellora::helper;
namespace scan = pellora::scan;
namespace wire = pellora::wire;

namespace {

double percentile(std::vector<double> ms, double p) {
    std::sort(ms.begin(), ms.end());
    return ms[static_cast<std::size_t>(p * static_cast<double>(ms.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
    const std::string readings_file =
        argc > 1 ? argv[1] : (pb::fs::temp_directory_path() / "pellora-readings.jsonl").string();
    std::ofstream readings(readings_file);
    std::vector<double> scan_ms;
    pb::Xvfb xvfb;
    auto game = pb::start_game();
    auto screen = pellora::platform::make_screen();
    Display* display = XOpenDisplay(nullptr);
    helper::ScanWorker worker({screen.get(), pellora::ext::make_tesseract_factory(), {}});
    worker.handle(pellora::helper::SetTessdata{pb::tessdata_dir()});

    const auto names = pb::item_names();
    int total = 0, detected = 0, exact = 0, exact_detected = 0, narrow = 0;
    int bold_total = 0, bold_detected = 0, bold_exact = 0;
    int wide_no_box = 0, wide_wrong_box = 0, found_beside_text = 0, strips = 0, no_answer = 0;
    std::vector<std::string> misses, box_misses;
    for (std::size_t i = 0; i < names.size(); ++i) {
        for (const char* weight : {"bold", "regular"}) {
            const int px = 12 + static_cast<int>((i + (weight[0] == 'r' ? 2 : 0)) % 5);
            const int x = 80 + static_cast<int>((i * 53) % 640);
            const int y = 120 + static_cast<int>((i * 97) % 760);
            game->write_line("tooltip " + std::to_string(px) + " " + weight + " " +
                             std::to_string(x) + " " + std::to_string(y) + " " + names[i]);
            std::istringstream tip(game->expect("tooltip"));
            std::string word;
            int tx, ty, tw, th;
            tip >> word >> tx >> ty >> tw >> th;
            XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
            XSync(display, False);

            ++total;
            if (tw < 120) ++narrow;
            const auto frame = scan::capture_region(*screen, {x, y});
            const auto region = scan::detect_tooltip(*frame, x - frame->left, y - frame->top);
            const bool box_ok = region.found && region.x + frame->left == tx &&
                                region.y + frame->top == ty && region.width == tw &&
                                region.height == th + 1;
            detected += box_ok;
            const bool bold = weight[0] == 'b';
            bold_total += bold;
            bold_detected += bold && box_ok;
            if (tw >= 120 && !box_ok) ++(region.found ? wide_wrong_box : wide_no_box);
            strips += !region.found;
            // Found, though the walk down the middle of its top line alone rejects it.
            const int line_x = tx - frame->left + 2, line_y = ty - frame->top;
            found_beside_text += box_ok && !scan::find_tooltip_box(*frame, line_x, line_y);

            const auto t0 = std::chrono::steady_clock::now();
            const auto msg = worker.handle(pellora::helper::ScanRequest{});
            scan_ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count());
            std::string text = "(no text)";
            if (const auto* r = std::get_if<pellora::wire::ScanResult>(&*msg)) text = r->text;
            no_answer += !msg || !std::holds_alternative<pellora::wire::ScanResult>(*msg);
            while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
            const bool ok = text == names[i];
            readings << nlohmann::json{{"name", names[i]},
                                       {"bold", weight[0] == 'b'},
                                       {"px", px},
                                       {"found", region.found},
                                       {"text", text}}
                            .dump()
                     << "\n";
            exact += ok;
            bold_exact += ok && bold;
            exact_detected += ok && box_ok;
            auto& list = region.found ? box_misses : misses;
            if (!ok && list.size() < 15) {
                list.push_back(std::string(weight) + " " + std::to_string(px) + "px \"" + names[i] +
                               "\" -> \"" + text + "\"");
            }
        }
    }
    if (no_answer == total) {
        std::fprintf(stderr,
                     "recognition_accuracy: no scan gave a reading (language data in %s?)\n",
                     pb::tessdata_dir());
        return 1;
    }
    std::printf("Recognition accuracy: %zu names x bold/regular, 12-16 px = %d tooltips\n",
                names.size(), total);
    std::printf("  detection rate (box found, exactly the panel): %d/%d = %.1f%%\n", detected,
                total, 100.0 * detected / total);
    std::printf("    tooltips narrower than the 120-px minimum:    %d\n", narrow);
    std::printf("    120 px or wider, missed: no box %d, a box other than the panel %d\n",
                wide_no_box, wide_wrong_box);
    std::printf("    found beside the text (the middle walk alone rejects them): %d\n",
                found_beside_text);
    std::printf("  read from the fallback strip: %d; scans without a reading: %d\n", strips,
                no_answer);
    std::printf("    bold: %d/%d detected, regular: %d/%d detected\n", bold_detected, bold_total,
                detected - bold_detected, total - bold_total);
    std::printf("  exact-read rate, bold: %d/%d, regular: %d/%d\n", bold_exact, bold_total,
                exact - bold_exact, total - bold_total);
    std::printf("  exact-read rate (all tooltips):                %d/%d = %.1f%%\n", exact, total,
                100.0 * exact / total);
    std::printf("  exact-read rate (detected boxes):              %d/%d = %.1f%%\n", exact_detected,
                detected, detected ? 100.0 * exact_detected / detected : 0.0);
    std::printf("  scan time in the scan worker: median %.1f ms, p95 %.1f ms, max %.1f ms\n",
                percentile(scan_ms, 0.5), percentile(scan_ms, 0.95), percentile(scan_ms, 1.0));
    readings.close();
    std::fflush(stdout);
    const std::string identify = "node '" +
                                 (pb::source_dir() / "bench" / "identify_readings.js").string() +
                                 "' '" + readings_file + "'";
    if (std::system(identify.c_str()) != 0) std::printf("  (identification needs node)\n");
    std::printf("  first misreads of found boxes:\n");
    for (const auto& m : box_misses) std::printf("    %s\n", m.c_str());
    std::printf("  first misreads of fallback strips:\n");
    for (const auto& m : misses) std::printf("    %s\n", m.c_str());
    XCloseDisplay(display);
    return 0;
}
