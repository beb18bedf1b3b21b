#include "helper/jobs.hpp"

namespace pellora::helper {

void JobQueue::post(const ScanJob& job) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        if (const auto* request = std::get_if<ScanRequest>(&job)) {
            const bool page_asked = request->page_asked && (!scan_ || scan_->page_asked);
            scan_ = *request;
            scan_->page_asked = page_asked;
        } else {
            tessdata_ = std::get<SetTessdata>(job);
        }
    }
    ready_.notify_one();
}

std::optional<ScanJob> JobQueue::next() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return tessdata_ || scan_ || closed_; });
    std::optional<ScanJob> job;
    if (tessdata_) {
        job = std::move(*tessdata_);
        tessdata_.reset();
    } else if (scan_) {
        job = *scan_;
        scan_.reset();
    }
    return job;
}

void JobQueue::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    ready_.notify_all();
}

}  // namespace pellora::helper
