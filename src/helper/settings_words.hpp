#pragma once
// The helper's process-wide settings: single words read by the hooks and the
// hover thread without locks.
#include <algorithm>
#include <atomic>
#include <cstdint>

#include "wire/settings.hpp"

namespace pellora::helper {

inline constexpr std::uint32_t min_hover_delay_ms = 50;
inline constexpr std::uint32_t max_hover_delay_ms = 2000;

struct SettingsWords {
    std::atomic<bool> hover_enabled{false};
    std::atomic<std::uint32_t> scan_vk{112};
    std::atomic<std::uint32_t> hover_delay_ms{180};

    void apply(const flea::FleaSettings& s) {
        hover_enabled.store(s.enabled && s.auto_hover, std::memory_order_relaxed);
        scan_vk.store(s.scan_vk, std::memory_order_relaxed);
        hover_delay_ms.store(std::clamp(s.hover_delay_ms, min_hover_delay_ms, max_hover_delay_ms),
                             std::memory_order_relaxed);
    }
};

}  // namespace pellora::helper
