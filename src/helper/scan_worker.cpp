#include "helper/scan_worker.hpp"

#include <algorithm>
#include <cstdio>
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

void configure_engine(scan::OcrEngine& engine) {
    engine.set_variable("user_defined_dpi", "300");
    engine.set_variable("tessedit_char_whitelist", ocr_whitelist);
    // The image is always dark text on white; retrying each doubtful line inverted
    // only made junk reads slower (no right read changed over the rendered corpus).
    engine.set_variable("tessedit_do_invert", "0");
}

std::optional<wire::HelperMsg> ScanWorker::handle(const helper::ScanJob& job) {
    if (const auto* request = std::get_if<helper::ScanRequest>(&job)) return scan(*request);
    set_tessdata(std::get<helper::SetTessdata>(job));
    return std::nullopt;
}

void ScanWorker::set_tessdata(const helper::SetTessdata& tessdata) {
    if (tessdata_ && tessdata_->dir == tessdata.dir && tessdata_->checked == tessdata.checked)
        return;
    tessdata_ = tessdata;
    engine_.reset();
    state_ = EngineState::none;
}

Result<std::unique_ptr<scan::OcrEngine>> ScanWorker::load_engine() const {
    const auto data =
        helper::read_language_data(deps_.language_data, tessdata_->dir, tessdata_->checked);
    if (!data) return fail(data.error());
    auto made = deps_.make_engine(
        tessdata_->dir, {reinterpret_cast<const std::uint8_t*>(data->data()), data->size()});
    if (made && !*made) return fail("no engine was built");
    return made;
}

bool ScanWorker::ensure_engine() {
    if (engine_) return true;
    if (!tessdata_ || !deps_.make_engine) return false;
    // Tried again at every scan until it works; a refused file is said once.
    auto made = load_engine();
    if (!made) {
        if (made.error() != last_load_error_)
            std::fprintf(stderr, "flea: %s\n", made.error().c_str());
        last_load_error_ = made.error();
        return false;
    }
    last_load_error_.clear();
    engine_ = std::move(*made);
    configure_engine(*engine_);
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

wire::HelperMsg ScanWorker::scan(const helper::ScanRequest& request) {
    const std::uint64_t id = next_id_++;
    const Point cursor =
        deps_.screen ? deps_.screen->cursor_position().value_or(Point{0, 0}) : Point{0, 0};
    if (!ensure_engine()) return ScanFailed{id, ScanFailReason::ocr_unavailable};
    // A page may not read what another program shows; the user's own keys may.
    if (request.page_asked && !(deps_.game_in_front && deps_.game_in_front()))
        return ScanFailed{id, ScanFailReason::no_tooltip};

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
        engine_->set_variable("tessedit_pageseg_mode", page_mode(region.found));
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
    result.source = request.source;
    return result;
}

void run_scan_worker(helper::JobQueue& jobs, Sender<std::string> lines, ScanWorkerDeps deps) {
    lines.send(wire::encode_helper_msg(wire::Ready{true}));
    ScanWorker worker(std::move(deps));
    while (auto job = jobs.next()) {
        if (auto msg = worker.handle(*job)) lines.send(wire::encode_helper_msg(*msg));
    }
}

}  // namespace pellora::helper
