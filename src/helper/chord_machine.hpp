#pragma once
// The right-Ctrl chord machine behind the keyboard hook. It only observes keys;
// the platform hook always passes every key on.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "helper/channel.hpp"
#include "helper/jobs.hpp"

namespace pellora::helper {

struct ChordState {
    bool active = false;
    std::optional<char> letter;
    std::string digits;
};

class ChordMachine {
  public:
    ChordMachine(const std::atomic<std::uint32_t>& scan_vk, Sender<wire::ChordEvent> chords,
                 Sender<HotkeyAction> actions)
        : scan_vk_(scan_vk), chords_(std::move(chords)), actions_(std::move(actions)) {}

    void on_key(std::uint32_t vk, bool down);

  private:
    void key_down(std::uint32_t vk);
    void right_control_up();

    const std::atomic<std::uint32_t>& scan_vk_;
    Sender<wire::ChordEvent> chords_;
    Sender<HotkeyAction> actions_;
    std::mutex mutex_;
    ChordState state_;
};

}  // namespace pellora::helper
