#pragma once
// X keysyms to the Windows virtual-key codes flea.json uses, so a configured key
// means the same physical key on every platform.
#include <cstdint>

namespace pellora::platform::linux {

// `unshifted` and `shifted` are the keysyms of one keycode at levels 1 and 2 of
// the first group (X's columns 0 and 1). Letters come from the unshifted level so
// Shift never changes them; keypad keys follow NumLock as they do on Windows.
// Keys without a code give wire::vk::unmapped.
std::uint32_t virtual_key(unsigned long unshifted, unsigned long shifted, bool num_lock);

}  // namespace pellora::platform::linux
