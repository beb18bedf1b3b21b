#include "flea/scan_worker.hpp"

namespace pellora::flea {

using protocol::ScanFailed;
using protocol::ScanFailReason;

std::optional<protocol::HelperMsg> ScanWorker::handle(const helper::ScanJob& job) {
    if (const auto* request = std::get_if<helper::ScanRequest>(&job)) return scan(request->source);
    set_tessdata(std::get<helper::SetTessdata>(job).dir);
    return std::nullopt;
}

void ScanWorker::set_tessdata(const std::filesystem::path& dir) {
    if (tessdata_dir_ && *tessdata_dir_ == dir) return;
    tessdata_dir_ = dir;
    engine_.reset();
    page_mode_.reset();
}

protocol::HelperMsg ScanWorker::scan(protocol::ScanSource /*source*/) {
    const std::uint64_t id = next_id_++;
    if (!engine_) {
        if (!tessdata_dir_ || !deps_.make_engine) return ScanFailed{id, ScanFailReason::ocr_unavailable};
        std::string error;
        engine_ = deps_.make_engine(*tessdata_dir_, error);
        if (!engine_) return ScanFailed{id, ScanFailReason::ocr_unavailable};
    }
    // The capture and recognition pipeline arrives with the recognition work.
    return ScanFailed{id, ScanFailReason::no_tooltip};
}

void run_scan_worker(Receiver<helper::ScanJob> jobs, Sender<std::string> lines,
                     ScanWorkerDeps deps) {
    lines.send(protocol::encode_helper_msg(protocol::Ready{true}));
    ScanWorker worker(std::move(deps));
    while (auto job = jobs.recv()) {
        if (auto msg = worker.handle(*job)) lines.send(protocol::encode_helper_msg(*msg));
    }
}

}  // namespace pellora::flea
