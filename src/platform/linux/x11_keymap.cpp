#include "platform/linux/x11_keymap.hpp"

#include <X11/keysym.h>

#include <algorithm>
#include <iterator>
#include <utility>

#include "wire/virtual_keys.hpp"

namespace pellora::platform::linux {
namespace {

using Entry = std::pair<unsigned long, std::uint32_t>;

// Keys outside the contiguous ranges handled in virtual_key(). Navigation keys
// of the keypad share the codes of the main block, as Windows reports them with
// NumLock off.
constexpr Entry named_keys[] = {
    {XK_BackSpace, 0x08},
    {XK_Tab, 0x09},
    {XK_ISO_Left_Tab, 0x09},
    {XK_Clear, 0x0C},
    {XK_Return, 0x0D},
    {XK_Pause, 0x13},
    {XK_Caps_Lock, 0x14},
    {XK_Escape, 0x1B},
    {XK_space, 0x20},
    {XK_Prior, 0x21},
    {XK_Next, 0x22},
    {XK_End, 0x23},
    {XK_Home, 0x24},
    {XK_Left, 0x25},
    {XK_Up, wire::vk::up},
    {XK_Right, 0x27},
    {XK_Down, wire::vk::down},
    {XK_Select, 0x29},
    {XK_Print, 0x2C},
    {XK_Insert, 0x2D},
    {XK_Delete, 0x2E},
    {XK_Help, 0x2F},
    {XK_Super_L, 0x5B},
    {XK_Super_R, 0x5C},
    {XK_Menu, 0x5D},
    {XK_KP_Multiply, 0x6A},
    {XK_KP_Add, 0x6B},
    {XK_KP_Separator, 0x6C},
    {XK_KP_Subtract, 0x6D},
    {XK_KP_Decimal, 0x6E},
    {XK_KP_Divide, 0x6F},
    {XK_KP_Enter, 0x0D},
    {XK_KP_Home, 0x24},
    {XK_KP_Left, 0x25},
    {XK_KP_Up, wire::vk::up},
    {XK_KP_Right, 0x27},
    {XK_KP_Down, wire::vk::down},
    {XK_KP_Prior, 0x21},
    {XK_KP_Next, 0x22},
    {XK_KP_End, 0x23},
    {XK_KP_Begin, 0x0C},
    {XK_KP_Insert, 0x2D},
    {XK_KP_Delete, 0x2E},
    {XK_Num_Lock, 0x90},
    {XK_Scroll_Lock, 0x91},
    {XK_Shift_L, wire::vk::left_shift},
    {XK_Shift_R, wire::vk::right_shift},
    {XK_Control_L, wire::vk::left_control},
    {XK_Control_R, wire::vk::right_control},
    {XK_Alt_L, 0xA4},
    {XK_Alt_R, 0xA5},
    {XK_Meta_L, 0xA4},
    {XK_Meta_R, 0xA5},
    {XK_ISO_Level3_Shift, 0xA5},
    {XK_semicolon, 0xBA},
    {XK_equal, 0xBB},
    {XK_comma, 0xBC},
    {XK_minus, 0xBD},
    {XK_period, 0xBE},
    {XK_slash, 0xBF},
    {XK_grave, 0xC0},
    {XK_bracketleft, 0xDB},
    {XK_backslash, 0xDC},
    {XK_bracketright, 0xDD},
    {XK_apostrophe, 0xDE},
    {XK_less, 0xE2},
    {XK_KP_Space, 0x20},
    {XK_KP_Tab, 0x09},
    {XK_KP_Equal, 0xBB},
    {XK_Sys_Req, 0x2C},
    {XK_Break, 0x13},
};

bool is_keypad(unsigned long sym) {
    return sym >= XK_KP_Space && sym <= XK_KP_Equal;
}

std::uint32_t lookup(unsigned long sym) {
    if (sym >= XK_a && sym <= XK_z)
        return wire::vk::letter_a + static_cast<std::uint32_t>(sym - XK_a);
    if (sym >= XK_A && sym <= XK_Z)
        return wire::vk::letter_a + static_cast<std::uint32_t>(sym - XK_A);
    if (sym >= XK_0 && sym <= XK_9)
        return wire::vk::digit_0 + static_cast<std::uint32_t>(sym - XK_0);
    if (sym >= XK_KP_0 && sym <= XK_KP_9) {
        return wire::vk::numpad_0 + static_cast<std::uint32_t>(sym - XK_KP_0);
    }
    if (sym >= XK_F1 && sym <= XK_F24)
        return wire::vk::f1 + static_cast<std::uint32_t>(sym - XK_F1);
    const auto* found = std::find_if(std::begin(named_keys), std::end(named_keys),
                                     [sym](const Entry& e) { return e.first == sym; });
    return found == std::end(named_keys) ? wire::vk::unmapped : found->second;
}

}  // namespace

std::uint32_t virtual_key(unsigned long unshifted, unsigned long shifted, bool num_lock) {
    if (num_lock && is_keypad(shifted)) return lookup(shifted);
    const std::uint32_t code = lookup(unshifted);
    // Layouts with digits on the shifted level of the top row (AZERTY) still
    // give the digit's code for that key, as on Windows.
    if (code == wire::vk::unmapped && shifted >= XK_0 && shifted <= XK_9) return lookup(shifted);
    return code;
}

}  // namespace pellora::platform::linux
