#include "helper/chord_machine.hpp"

#include <charconv>
#include <utility>

#include "wire/virtual_keys.hpp"

namespace pellora::helper {

using protocol::TallyAction;

void ChordMachine::on_key(std::uint32_t vk, bool down) {
    std::lock_guard lock(mutex_);
    if (down) {
        key_down(vk);
    } else if (vk == vk::right_control) {
        right_control_up();
    }
}

void ChordMachine::key_down(std::uint32_t vk) {
    if (vk == vk::right_control) {  // also every auto-repeat of a held right Ctrl
        state_ = ChordState{};
        state_.active = true;
        return;
    }
    if (!state_.active) return;

    if (vk == scan_vk_.load(std::memory_order_relaxed)) {
        actions_.send(ActionScan{});
    } else if (vk >= vk::f2 && vk <= vk::f5) {
        static constexpr TallyAction tally[] = {TallyAction::add, TallyAction::remove_last,
                                                TallyAction::increment,
                                                TallyAction::remove_cheapest};
        actions_.send(ActionTally{tally[vk - vk::f2]});
    } else if (vk == vk::f6) {
        actions_.send(ActionCycle{});
    } else if (vk == vk::up || vk == vk::down) {
        chords_.send(protocol::ChordFloor{vk == vk::up ? protocol::FloorDirection::up
                                                       : protocol::FloorDirection::down});
    } else if (vk >= vk::letter_a && vk <= vk::letter_z) {
        if (!state_.letter) {
            state_.letter = static_cast<char>(vk);
            chords_.send(protocol::ChordFocus{*state_.letter});
        }
    } else if (vk >= vk::digit_0 && vk <= vk::digit_9) {
        state_.digits.push_back(static_cast<char>('0' + (vk - vk::digit_0)));
    } else if (vk >= vk::numpad_0 && vk <= vk::numpad_9) {
        state_.digits.push_back(static_cast<char>('0' + (vk - vk::numpad_0)));
    } else {
        state_ = ChordState{};
    }
}

void ChordMachine::right_control_up() {
    if (!state_.active) return;
    const ChordState ended = std::exchange(state_, ChordState{});
    if (ended.digits.empty() || !ended.letter) return;
    std::uint32_t number = 0;
    const char* first = ended.digits.data();
    const char* last = first + ended.digits.size();
    const auto [end, error] = std::from_chars(first, last, number);
    if (error != std::errc{} || end != last) return;  // beyond 32 bits
    if (number == 0) {
        chords_.send(protocol::ChordAll{*ended.letter});
    } else {
        chords_.send(protocol::ChordToggle{*ended.letter, number});
    }
}

}  // namespace pellora::helper
