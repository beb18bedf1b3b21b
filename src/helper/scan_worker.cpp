#include "helper/scan_worker.hpp"

#include <algorithm>
#include <fstream>
#include <string>

#include "scan/alnum.hpp"
#include "scan/capture.hpp"
#include "scan/detect.hpp"
#include "scan/preprocess.hpp"

namespace pellora::helper {

using wire::ScanFailed;
using wire::ScanFailReason;

namespace {

constexpr std::size_t min_alnum = 3;

void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

std::optional<wire::HelperMsg> ScanWorker::handle(const helper::ScanJob& job) {
    if (const auto* request = std::get_if<helper::ScanRequest>(&job)) return scan(request->source);
    set_tessdata(std::get<helper::SetTessdata>(job).dir);
    return std::nullopt;
}

void ScanWorker::set_tessdata(const std::filesystem::path& dir) {
    if (tessdata_dir_ && *tessdata_dir_ == dir) return;
    tessdata_dir_ = dir;
    engine_.reset();
    state_ = EngineState::none;
}

bool ScanWorker::ensure_engine() {
    if (engine_) return true;
    if (!tessdata_dir_ || !deps_.make_engine) return false;
    auto made = deps_.make_engine(*tessdata_dir_);
    if (!made || !*made) return false;  // tried again at the next scan
    engine_ = std::move(*made);
    engine_->set_variable("user_defined_dpi", "300");
    engine_->set_variable("tessedit_char_whitelist", ocr_whitelist);
    // The image is always dark text on white; retrying each doubtful line inverted
    // only made junk reads slower (no right read changed over the rendered corpus).
    engine_->set_variable("tessedit_do_invert", "0");
    state_ = EngineState::ready;
    return true;
}

void ScanWorker::write_debug_images(std::uint64_t id, const scan::OcrImages& images) const {
    if (!deps_.debug_dir) return;
    const std::string stem = "flea-" + std::to_string(id);
    const auto& grey = images.grey_crop;
    const auto& ocr = images.ocr;
    write_file(*deps_.debug_dir / (stem + "-raw.bmp"),
               scan::encode_gray_bmp(grey.pixels, grey.width, grey.height));
    write_file(*deps_.debug_dir / (stem + "-ocr.bmp"),
               scan::encode_gray_bmp(ocr.pixels, ocr.width, ocr.height));
}

wire::HelperMsg ScanWorker::scan(wire::ScanSource source) {
    const std::uint64_t id = next_id_++;
    const Point cursor =
        deps_.screen ? deps_.screen->cursor_position().value_or(Point{0, 0}) : Point{0, 0};
    if (!ensure_engine()) return ScanFailed{id, ScanFailReason::ocr_unavailable};

    if (!deps_.screen) return ScanFailed{id, ScanFailReason::capture_failed};
    const auto frame = scan::capture_region(*deps_.screen, cursor);
    if (!frame) return ScanFailed{id, ScanFailReason::capture_failed};
    if (scan::is_black_frame(*frame)) return ScanFailed{id, ScanFailReason::black};

    const auto region = scan::detect_tooltip(
        *frame, static_cast<std::int32_t>(std::int64_t{cursor.x} - frame->left),
        static_cast<std::int32_t>(std::int64_t{cursor.y} - frame->top));
    const scan::OcrImages images = scan::prepare_ocr_image(*frame, region);
    write_debug_images(id, images);

    const EngineState wanted = region.found ? EngineState::block : EngineState::line;
    if (state_ != wanted) {
        engine_->set_variable("tessedit_pageseg_mode", region.found ? "6" : "7");
        state_ = wanted;
    }

    const auto bmp = scan::encode_gray_bmp(images.ocr.pixels, images.ocr.width, images.ocr.height);
    const auto recognition = engine_->recognize(bmp);
    if (!recognition) return ScanFailed{id, ScanFailReason::no_tooltip};
    const auto alnum = scan::count_alnum(recognition->text);
    if (!alnum || *alnum < min_alnum) return ScanFailed{id, ScanFailReason::no_tooltip};

    wire::ScanResult result;
    result.id = id;
    result.text = recognition->text;
    result.confidence = static_cast<std::uint8_t>(std::clamp(recognition->confidence, 0, 100));
    result.rect = {static_cast<std::int32_t>(frame->left + region.x),
                   static_cast<std::int32_t>(frame->top + region.y), region.width, region.height};
    result.cursor = {cursor.x, cursor.y};
    result.fallback = !region.found;
    result.source = source;
    return result;
}

void run_scan_worker(Receiver<helper::ScanJob> jobs, Sender<std::string> lines,
                     ScanWorkerDeps deps) {
    lines.send(wire::encode_helper_msg(wire::Ready{true}));
    ScanWorker worker(std::move(deps));
    while (auto job = jobs.recv()) {
        if (auto msg = worker.handle(*job)) lines.send(wire::encode_helper_msg(*msg));
    }
}

}  // namespace pellora::helper
