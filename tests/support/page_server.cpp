#include "support/page_server.hpp"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace pellora::test {

PageServer::PageServer() {
    process_ = std::make_unique<ChildProcess>(std::vector<std::string>{
        "/usr/bin/python3", "-u",
        std::string(PELLORA_SOURCE_DIR) + "/tests/support/report_server.py", dir_.string()});
    const auto line = process_->read_line(std::chrono::seconds(20));
    if (!line || !line->starts_with("PORT ")) throw std::runtime_error("page server did not start");
    origin_ = "http://127.0.0.1:" + line->substr(5);
}

PageServer::~PageServer() {
    process_->kill_now();
    process_->wait_exit();
}

void PageServer::write_page(const std::string& name, const std::string& html) const {
    std::ofstream(dir_ / name) << html;
}

std::optional<std::string> PageServer::wait_report(const std::string& prefix,
                                                   std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::lock_guard lock(mutex_);
    for (auto it = unclaimed_.begin(); it != unclaimed_.end(); ++it) {
        if (it->starts_with(prefix)) {
            std::string found = *it;
            unclaimed_.erase(it);
            return found;
        }
    }
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        const auto line = process_->read_line(left);
        if (!line) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        if (!line->starts_with("REPORT ")) continue;
        std::string report = line->substr(7);
        all_.push_back(report);
        if (report.starts_with(prefix)) return report;
        unclaimed_.push_back(std::move(report));
    }
}

std::vector<std::string> PageServer::reports() {
    std::lock_guard lock(mutex_);
    return all_;
}

}  // namespace pellora::test
