#pragma once
// The helper's scan worker: owns the OCR engine and answers every scan job
// with exactly one line.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "helper/channel.hpp"
#include "helper/jobs.hpp"
#include "helper/language_data.hpp"
#include "scan/ocr_engine.hpp"
#include "scan/screen.hpp"

namespace pellora::scan {
struct OcrImages;
}  // namespace pellora::scan

namespace pellora::helper {

// What the engine may read; the space keeps words apart.
inline constexpr std::string_view ocr_whitelist =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 -.()'/&+";

// Settings written once into every new engine, before its first page mode.
void configure_engine(scan::OcrEngine& engine);

// The page-segmentation mode: a detected box is read as a block of text, the
// strip beside the cursor as one line.
constexpr std::string_view page_mode(bool box_found) {
    return box_found ? "6" : "7";
}

struct ScanWorkerDeps {
    scan::Screen* screen = nullptr;
    scan::OcrEngineFactory make_engine;
    // Where --flea-debug images go (the executable's folder); empty: no images.
    std::optional<std::filesystem::path> debug_dir;
    // How the language data is read before an engine is built from it.
    helper::LanguageDataAccess language_data;
    // Asked before a page's scan reads the screen; none: the game is never in front.
    std::function<bool()> game_in_front;
};

class ScanWorker {
  public:
    // none: no engine; ready: initialised, page mode not yet written.
    enum class EngineState { none, ready, block, line };

    explicit ScanWorker(ScanWorkerDeps deps) : deps_(std::move(deps)) {}

    // Handles one job; a scan request yields its one message, tessdata nothing.
    std::optional<wire::HelperMsg> handle(const helper::ScanJob& job);

    EngineState engine_state() const { return state_; }

  private:
    wire::HelperMsg scan(const helper::ScanRequest& request);
    void set_tessdata(const helper::SetTessdata& tessdata);
    Result<std::unique_ptr<scan::OcrEngine>> load_engine() const;
    bool ensure_engine();
    void write_debug_images(std::uint64_t id, const scan::OcrImages& images) const;

    ScanWorkerDeps deps_;
    std::optional<helper::SetTessdata> tessdata_;
    std::string last_load_error_;  // said once on standard error, not at every scan
    std::unique_ptr<scan::OcrEngine> engine_;
    EngineState state_ = EngineState::none;
    std::uint64_t next_id_ = 1;
};

// Thread body: announces readiness, then serves jobs until the queue closes.
void run_scan_worker(helper::JobQueue& jobs, Sender<std::string> lines, ScanWorkerDeps deps);

}  // namespace pellora::helper
