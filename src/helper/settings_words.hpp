#pragma once
// The helper's process-wide settings: single words read by the hooks and the
// hover thread without locks.
#include <atomic>
#include <cstdint>

#include "wire/settings.hpp"

namespace pellora::helper {

// The settings' defaults until the shell sends its own.
struct SettingsWords {
    std::atomic<bool> hover_enabled{wire::FleaSettings{}.enabled &&
                                    wire::FleaSettings{}.auto_hover};
    std::atomic<std::uint32_t> scan_vk{wire::FleaSettings{}.scan_vk};
    std::atomic<std::uint32_t> hover_delay_ms{wire::FleaSettings{}.hover_delay_ms};

    void apply(const wire::FleaSettings& s) {
        hover_enabled.store(s.enabled && s.auto_hover, std::memory_order_relaxed);
        scan_vk.store(s.scan_vk, std::memory_order_relaxed);
        hover_delay_ms.store(wire::usable_hover_delay(s.hover_delay_ms), std::memory_order_relaxed);
    }
};

}  // namespace pellora::helper
