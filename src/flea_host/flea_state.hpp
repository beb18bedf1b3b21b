#pragma once
// The shell's shared flea state: the helper slot and the current settings,
// each behind its own lock. Lock order: slot, then link; never the settings
// lock together with either.
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "flea_host/helper_input.hpp"
#include "wire/protocol.hpp"
#include "wire/settings.hpp"

namespace pellora::flea_host {

class HelperLink {
  public:
    // `finish_limit`: how long a line that has begun may wait for the pipe.
    explicit HelperLink(std::unique_ptr<ByteSink> pipe,
                        std::chrono::milliseconds finish_limit = helper_line_finish_limit)
        : pipe_(std::move(pipe)), finish_limit_(finish_limit) {}
    ~HelperLink();
    HelperLink(const HelperLink&) = delete;
    HelperLink& operator=(const HelperLink&) = delete;
    // One whole line (compact JSON + LF) under the link's lock.
    Result<> write_line(const wire::HostMsg& msg);

  private:
    // A run of messages dropped on a full pipe is said twice at most: at its
    // first message, and with its count once it ends.
    void note_dropped();
    void end_of_drops();

    std::mutex mutex_;
    bool poisoned_ = false;      // a writer failed while holding the lock
    std::uint64_t dropped_ = 0;  // in the current run
    std::unique_ptr<ByteSink> pipe_;
    const std::chrono::milliseconds finish_limit_;
};

class FleaState {
  public:
    FleaState(wire::FleaSettings settings, std::unique_ptr<HelperLink> helper)
        : settings_(settings), helper_(std::move(helper)) {}

    wire::FleaSettings settings() const;
    void set_settings(const wire::FleaSettings& settings);
    bool has_helper();
    // Closes the helper's input, so it ends by itself.
    void drop_helper();
    // Writes to the helper when there is one; every failure is swallowed.
    void send_to_helper(const wire::HostMsg& msg);

  private:
    mutable std::mutex settings_mutex_;
    wire::FleaSettings settings_;
    std::mutex slot_mutex_;
    std::unique_ptr<HelperLink> helper_;
};

}  // namespace pellora::flea_host
