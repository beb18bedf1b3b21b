#pragma once
// A helper's input pipe for tests: it takes every write whole and records it,
// one entry per write (so one per line the link writes), and notes its close.
#include <memory>
#include <mutex>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "flea_host/helper_process.hpp"

namespace pellora::test {

// What the pipe was given; safe from any thread.
class PipeRecord {
  public:
    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return writes_;
    }
    std::string text() const {
        std::lock_guard lock(mutex_);
        return std::accumulate(writes_.begin(), writes_.end(), std::string());
    }
    bool closed() const {
        std::lock_guard lock(mutex_);
        return closed_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        writes_.clear();
    }

  private:
    friend class RecordingPipe;
    mutable std::mutex mutex_;
    std::vector<std::string> writes_;
    bool closed_ = false;
};

class RecordingPipe : public flea_host::ByteSink {
  public:
    explicit RecordingPipe(std::shared_ptr<PipeRecord> record) : record_(std::move(record)) {}
    ~RecordingPipe() override {
        std::lock_guard lock(record_->mutex_);
        record_->closed_ = true;
    }
    Result<std::size_t> write_some(std::string_view bytes) override {
        std::lock_guard lock(record_->mutex_);
        record_->writes_.emplace_back(bytes);
        return bytes.size();
    }
    void wait_writable(std::chrono::milliseconds) override {}

  private:
    std::shared_ptr<PipeRecord> record_;
};

}  // namespace pellora::test
