#pragma once
// Items that travel between the helper's threads, and the scan worker's queue.
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <variant>

#include "wire/protocol.hpp"

namespace pellora::helper {

struct ScanRequest {
    wire::ScanSource source = wire::ScanSource::hotkey;
    // A page's request, no act of the user's: the screen is read only while the
    // game is in front.
    bool page_asked = false;
};
struct SetTessdata {
    std::filesystem::path dir;
    std::optional<wire::LanguageDataId> checked = std::nullopt;  // see wire::HostTessdata
};
using ScanJob = std::variant<ScanRequest, SetTessdata>;

// The scan worker's jobs. A scan reads the screen and the cursor when it
// starts, so scans asked for while one waits are one scan: the waiting request
// takes the latest source (and is a page's only while every request merged into
// it was a page's), and a flood of requests costs one scan, never a
// queue the user's own hotkey waits behind. Only the latest language data
// counts, and it goes before a waiting scan.
class JobQueue {
  public:
    // Never blocks; nothing once closed.
    void post(const ScanJob& job);
    // Waits for the next job; empty once closed and drained.
    std::optional<ScanJob> next();
    // Lets next() end once the jobs left are taken.
    void close();

  private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::optional<SetTessdata> tessdata_;
    std::optional<ScanRequest> scan_;
    bool closed_ = false;
};

struct ActionScan {};
struct ActionTally {
    wire::TallyAction action = wire::TallyAction::add;
};
struct ActionCycle {};
using HotkeyAction = std::variant<ActionScan, ActionTally, ActionCycle>;

}  // namespace pellora::helper
