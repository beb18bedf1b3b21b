#pragma once
// X auto-repeat reports a held key as release + press pairs stamped with the
// same server time (a clock tick may pass between the two). Windows repeats only
// the press, and a held right Ctrl must not end its chord, so a release is held
// back until the next event shows it was not one of these pairs.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace pellora::platform::linux {

class KeyRepeatFilter {
  public:
    using Clock = std::chrono::steady_clock;
    using Emit = std::function<void(std::uint32_t vk, bool down)>;
    static constexpr unsigned long time_slack_ms = 1;
    // A pair arrives in one batch; this only covers a batch split in two.
    static constexpr std::chrono::milliseconds release_grace{20};

    explicit KeyRepeatFilter(Emit emit) : emit_(std::move(emit)) {}

    void key(bool down, unsigned keycode, unsigned long server_time, std::uint32_t vk,
             Clock::time_point now) {
        if (down && held_ && held_->keycode == keycode &&
            server_time - held_->server_time <= time_slack_ms) {
            held_.reset();  // an auto-repeat: only its press counts
        }
        flush();
        if (down) {
            emit_(vk, true);
        } else {
            held_ = Held{keycode, server_time, vk, now + release_grace};
        }
    }
    // Any other input event: a held release was a real one.
    void flush() {
        if (!held_) return;
        const std::uint32_t vk = held_->vk;
        held_.reset();
        emit_(vk, false);
    }
    std::optional<Clock::time_point> deadline() const {
        return held_ ? std::optional(held_->deadline) : std::nullopt;
    }
    void expire(Clock::time_point now) {
        if (held_ && now >= held_->deadline) flush();
    }

  private:
    struct Held {
        unsigned keycode;
        unsigned long server_time;
        std::uint32_t vk;
        Clock::time_point deadline;
    };
    Emit emit_;
    std::optional<Held> held_;
};

}  // namespace pellora::platform::linux
