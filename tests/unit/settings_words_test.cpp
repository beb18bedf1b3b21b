#include "helper/settings_words.hpp"

#include <gtest/gtest.h>

namespace pellora::helper {
namespace {

TEST(SettingsWords, ConfigAppliesHoverSwitchScanKeyAndClampedDelay) {
    const struct {
        bool enabled, auto_hover;
        std::uint32_t delay, scan_vk;
        bool hover;
        std::uint32_t applied_delay;
    } cases[] = {
        {true, true, 180, 112, true, 180},   {true, false, 10, 65, false, 50},
        {false, true, 5000, 0, false, 2000}, {false, false, 0, 4294967295u, false, 50},
        {true, true, 50, 1, true, 50},       {true, true, 2000, 2, true, 2000},
        {true, true, 49, 3, true, 50},       {true, true, 2001, 4, true, 2000},
    };
    for (const auto& c : cases) {
        SettingsWords words;
        wire::FleaSettings s;
        s.enabled = c.enabled;
        s.auto_hover = c.auto_hover;
        s.hover_delay_ms = c.delay;
        s.scan_vk = c.scan_vk;
        words.apply(s);
        EXPECT_EQ(words.hover_enabled.load(), c.hover);
        EXPECT_EQ(words.hover_delay_ms.load(), c.applied_delay) << c.delay;
        EXPECT_EQ(words.scan_vk.load(), c.scan_vk);
    }
}

TEST(SettingsWords, StartsWithHoverOffF1And180) {
    SettingsWords words;
    EXPECT_FALSE(words.hover_enabled.load());
    EXPECT_EQ(words.scan_vk.load(), 0x70u);
    EXPECT_EQ(words.hover_delay_ms.load(), 180u);
}

}  // namespace
}  // namespace pellora::helper
