// Keysyms to virtual keys, and the auto-repeat filter, without a display. (XTEST
// keys do not auto-repeat, so the filter cannot be driven through a server.)
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/linux/x11_key_repeat.hpp"
#include "platform/linux/x11_keymap.hpp"
#include "wire/virtual_keys.hpp"

namespace pellora::platform::linux {
namespace {

constexpr unsigned long no_symbol = 0;

TEST(X11Keymap, Table) {
    struct Case {
        unsigned long unshifted;
        unsigned long shifted;
        bool num_lock;
        std::uint32_t vk;
    };
    const Case cases[] = {
        {XK_Control_R, no_symbol, false, wire::vk::right_control},
        {XK_Control_L, no_symbol, false, wire::vk::left_control},
        {XK_Shift_L, no_symbol, false, wire::vk::left_shift},
        {XK_Shift_R, no_symbol, false, wire::vk::right_shift},
        {XK_F1, no_symbol, false, wire::vk::f1},
        {XK_F2, no_symbol, false, wire::vk::f2},
        {XK_F6, no_symbol, false, wire::vk::f6},
        {XK_F24, no_symbol, false, 0x87},
        {XK_Up, no_symbol, false, wire::vk::up},
        {XK_Down, no_symbol, false, wire::vk::down},
        {XK_Left, no_symbol, false, 0x25},
        {XK_Right, no_symbol, false, 0x27},
        {XK_a, XK_A, false, wire::vk::letter_a},
        {XK_z, XK_Z, true, wire::vk::letter_z},
        {XK_Z, no_symbol, false, wire::vk::letter_z},
        {XK_0, XK_parenright, false, wire::vk::digit_0},
        {XK_9, XK_parenleft, false, wire::vk::digit_9},
        {XK_ampersand, XK_1, false, wire::vk::digit_0 + 1},  // AZERTY top row
        {XK_KP_4, no_symbol, false, wire::vk::numpad_0 + 4},
        {XK_KP_Left, XK_KP_4, true, wire::vk::numpad_0 + 4},
        {XK_KP_Left, XK_KP_4, false, 0x25},
        {XK_KP_Insert, XK_KP_0, true, wire::vk::numpad_0},
        {XK_KP_Prior, XK_KP_9, true, wire::vk::numpad_9},
        {XK_KP_Up, XK_KP_8, false, wire::vk::up},
        {XK_KP_Delete, XK_KP_Decimal, true, 0x6E},
        {XK_Escape, no_symbol, false, 0x1B},
        {XK_space, no_symbol, false, 0x20},
        {XK_Cyrillic_ef, XK_Cyrillic_EF, false, wire::vk::unmapped},
        {XK_dead_acute, no_symbol, false, wire::vk::unmapped},
        {no_symbol, no_symbol, false, wire::vk::unmapped},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(virtual_key(c.unshifted, c.shifted, c.num_lock), c.vk)
            << std::hex << c.unshifted << " " << c.shifted << " " << c.num_lock;
    }
}

class RepeatFilter : public ::testing::Test {
  protected:
    using Clock = KeyRepeatFilter::Clock;
    KeyRepeatFilter filter{[this](std::uint32_t vk, bool down) {
        out.push_back((down ? "down " : "up ") + std::to_string(vk));
    }};
    std::vector<std::string> out;
    Clock::time_point now = Clock::now();
};

using Out = std::vector<std::string>;

TEST_F(RepeatFilter, RepeatPairsGivePressesOnly) {
    filter.key(true, 105, 1000, wire::vk::right_control, now);
    filter.key(false, 105, 1660, wire::vk::right_control, now);
    filter.key(true, 105, 1660, wire::vk::right_control, now);
    filter.key(false, 105, 1700, wire::vk::right_control, now);
    filter.key(true, 105, 1701, wire::vk::right_control, now);  // a tick between the two
    EXPECT_EQ(out, (Out{"down 163", "down 163", "down 163"}));
    EXPECT_FALSE(filter.deadline().has_value());
}

TEST_F(RepeatFilter, RealReleasesComeThrough) {
    filter.key(true, 105, 1000, wire::vk::right_control, now);
    filter.key(false, 105, 1200, wire::vk::right_control, now);
    EXPECT_EQ(out, Out{"down 163"});  // held back for now
    ASSERT_TRUE(filter.deadline().has_value());
    filter.expire(now + std::chrono::milliseconds(5));
    EXPECT_EQ(out, Out{"down 163"});
    filter.expire(*filter.deadline());
    EXPECT_EQ(out, (Out{"down 163", "up 163"}));
    EXPECT_FALSE(filter.deadline().has_value());
}

TEST_F(RepeatFilter, NextEventReleasesAtOnceInOrder) {
    filter.key(false, 105, 1200, wire::vk::right_control, now);
    filter.key(true, 56, 1200, 0x42, now);  // another key, same time
    filter.key(false, 56, 1300, 0x42, now);
    filter.key(true, 56, 1305, 0x42, now);  // same key, later: pressed again
    filter.key(false, 56, 1400, 0x42, now);
    filter.flush();  // e.g. a pointer move
    EXPECT_EQ(out, (Out{"up 163", "down 66", "up 66", "down 66", "up 66"}));
}

}  // namespace
}  // namespace pellora::platform::linux
