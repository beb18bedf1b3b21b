#pragma once
// Windows virtual-key codes: the key numbers flea.json and the chord machine use
// on every platform.
#include <cstdint>

namespace pellora::wire::vk {
inline constexpr std::uint32_t up = 0x26;
inline constexpr std::uint32_t down = 0x28;
inline constexpr std::uint32_t digit_0 = 0x30;
inline constexpr std::uint32_t digit_9 = 0x39;
inline constexpr std::uint32_t letter_a = 0x41;
inline constexpr std::uint32_t letter_z = 0x5A;
inline constexpr std::uint32_t numpad_0 = 0x60;
inline constexpr std::uint32_t numpad_9 = 0x69;
inline constexpr std::uint32_t f1 = 0x70;
inline constexpr std::uint32_t f2 = 0x71;
inline constexpr std::uint32_t f3 = 0x72;
inline constexpr std::uint32_t f4 = 0x73;
inline constexpr std::uint32_t f5 = 0x74;
inline constexpr std::uint32_t f6 = 0x75;
inline constexpr std::uint32_t left_shift = 0xA0;
inline constexpr std::uint32_t right_shift = 0xA1;
inline constexpr std::uint32_t left_control = 0xA2;
inline constexpr std::uint32_t right_control = 0xA3;
// A code no key sends; platforms map keys they cannot name to it, which cancels a chord.
inline constexpr std::uint32_t unmapped = 0xFF;
}  // namespace pellora::wire::vk
