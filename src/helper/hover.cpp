#include "helper/hover.hpp"

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace pellora::helper {

std::int32_t chebyshev_distance(Point a, Point b) {
    const auto dx = std::llabs(std::int64_t{a.x} - b.x);
    const auto dy = std::llabs(std::int64_t{a.y} - b.y);
    const auto d = std::max(dx, dy);
    return d > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(d);
}

HoverTracker::Outcome HoverTracker::poll(Point position, std::uint32_t move_counter,
                                         Clock::time_point now, std::uint32_t hover_delay_ms,
                                         const std::function<bool()>& game_in_front) {
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    Outcome out;
    if (move_counter != seen_counter_) {
        if (!rest_anchor_ || chebyshev_distance(*rest_anchor_, position) > rest_jitter_px) {
            rest_anchor_ = position;
            rest_start_ = now;
        }
        seen_counter_ = move_counter;
        if (shown_position_ &&
            chebyshev_distance(*shown_position_, position) >= leave_distance_px) {
            out.leave = true;
            shown_position_.reset();
        }
        return out;  // a poll that saw movement never starts a scan
    }
    if (!rest_start_) return out;
    if (duration_cast<milliseconds>(now - *rest_start_).count() < hover_delay_ms) return out;
    if (last_hover_scan_ && now - *last_hover_scan_ < min_hover_scan_spacing) return out;
    if (shown_position_ && chebyshev_distance(*shown_position_, position) < rescan_distance_px) {
        return out;
    }
    if (!game_in_front()) return out;
    last_hover_scan_ = now;
    shown_position_ = position;
    rest_start_.reset();
    out.scan = true;
    return out;
}

void run_hover_thread(const MouseRecord& mouse, const std::atomic<std::uint32_t>& hover_delay_ms,
                      std::function<bool()> game_in_front, helper::JobQueue& jobs,
                      Sender<std::string> lines) {
    HoverTracker tracker;
    for (;;) {
        std::this_thread::sleep_for(hover_poll_interval);
        const Point position = unpack_point(mouse.last_position.load(std::memory_order_relaxed));
        const std::uint32_t counter = mouse.move_counter.load(std::memory_order_relaxed);
        const auto outcome =
            tracker.poll(position, counter, HoverTracker::Clock::now(),
                         hover_delay_ms.load(std::memory_order_relaxed), game_in_front);
        if (outcome.leave) lines.send(wire::encode_helper_msg(wire::HoverLeave{}));
        if (outcome.scan) jobs.post(helper::ScanRequest{wire::ScanSource::hover});
    }
}

}  // namespace pellora::helper
