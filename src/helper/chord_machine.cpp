#include "helper/chord_machine.hpp"

#include <charconv>
#include <utility>

#include "wire/virtual_keys.hpp"

namespace pellora::helper {

using wire::TallyAction;

void ChordMachine::on_key(std::uint32_t vk, bool down) {
    std::lock_guard lock(mutex_);
    if (down) {
        key_down(vk);
    } else if (vk == wire::vk::right_control) {
        right_control_up();
    }
}

void ChordMachine::key_down(std::uint32_t vk) {
    if (vk == wire::vk::right_control) {  // also every auto-repeat of a held right Ctrl
        state_ = ChordState{};
        state_.active = true;
        return;
    }
    if (!state_.active) return;

    if (vk == scan_vk_.load(std::memory_order_relaxed)) {
        actions_.send(ActionScan{});
    } else if (vk >= wire::vk::f2 && vk <= wire::vk::f5) {
        static constexpr TallyAction tally[] = {TallyAction::add, TallyAction::remove_last,
                                                TallyAction::increment,
                                                TallyAction::remove_cheapest};
        actions_.send(ActionTally{tally[vk - wire::vk::f2]});
    } else if (vk == wire::vk::f6) {
        actions_.send(ActionCycle{});
    } else if (vk == wire::vk::up || vk == wire::vk::down) {
        chords_.send(wire::ChordFloor{vk == wire::vk::up ? wire::FloorDirection::up
                                                         : wire::FloorDirection::down});
    } else if (vk >= wire::vk::letter_a && vk <= wire::vk::letter_z) {
        if (!state_.letter) {
            state_.letter = static_cast<char>(vk);
            chords_.send(wire::ChordFocus{*state_.letter});
        }
    } else if (vk >= wire::vk::digit_0 && vk <= wire::vk::digit_9) {
        state_.digits.push_back(static_cast<char>('0' + (vk - wire::vk::digit_0)));
    } else if (vk >= wire::vk::numpad_0 && vk <= wire::vk::numpad_9) {
        state_.digits.push_back(static_cast<char>('0' + (vk - wire::vk::numpad_0)));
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
        chords_.send(wire::ChordAll{*ended.letter});
    } else {
        chords_.send(wire::ChordToggle{*ended.letter, number});
    }
}

}  // namespace pellora::helper
