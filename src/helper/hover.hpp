#pragma once
// Hover tracking: the mouse hook records moves, the hover thread polls them and
// decides when the cursor rests over the game.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/geometry.hpp"
#include "helper/channel.hpp"
#include "helper/jobs.hpp"

namespace pellora::helper {

// x in the upper 32 bits, y in the lower, each reinterpreted as unsigned.
constexpr std::uint64_t pack_point(Point p) {
    return (std::uint64_t{static_cast<std::uint32_t>(p.x)} << 32) | static_cast<std::uint32_t>(p.y);
}
constexpr Point unpack_point(std::uint64_t word) {
    return {static_cast<std::int32_t>(static_cast<std::uint32_t>(word >> 32)),
            static_cast<std::int32_t>(static_cast<std::uint32_t>(word))};
}

// Written by the mouse hook, read by the hover thread.
struct MouseRecord {
    std::atomic<std::uint64_t> last_position{0};
    std::atomic<std::uint32_t> move_counter{0};

    // The hook's whole work: one store and one increment, only while hover is on.
    void on_move(const std::atomic<bool>& hover_enabled, Point p) {
        if (!hover_enabled.load(std::memory_order_relaxed)) return;
        last_position.store(pack_point(p), std::memory_order_relaxed);
        move_counter.fetch_add(1, std::memory_order_relaxed);
    }
};

inline constexpr std::chrono::milliseconds hover_poll_interval{30};
inline constexpr std::int32_t rest_jitter_px = 3;
inline constexpr std::int32_t leave_distance_px = 41;
inline constexpr std::int32_t rescan_distance_px = 8;
inline constexpr std::chrono::milliseconds min_hover_scan_spacing{250};

std::int32_t chebyshev_distance(Point a, Point b);

class HoverTracker {
  public:
    using Clock = std::chrono::steady_clock;
    struct Outcome {
        bool leave = false;  // send hoverLeave
        bool scan = false;   // start a hover scan
    };

    // One poll. `game_in_front` is asked only when every earlier start condition holds.
    Outcome poll(Point position, std::uint32_t move_counter, Clock::time_point now,
                 std::uint32_t hover_delay_ms, const std::function<bool()>& game_in_front);

  private:
    std::uint32_t seen_counter_ = 0;
    std::optional<Point> rest_anchor_;
    std::optional<Clock::time_point> rest_start_;
    std::optional<Point> shown_position_;
    std::optional<Clock::time_point> last_hover_scan_;
};

// The hover thread: never returns.
void run_hover_thread(const MouseRecord& mouse, const std::atomic<std::uint32_t>& hover_delay_ms,
                      std::function<bool()> game_in_front, helper::JobQueue& jobs,
                      Sender<std::string> lines);

}  // namespace pellora::helper
