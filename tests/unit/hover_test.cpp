#include "helper/hover.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pellora::helper {
namespace {

using namespace std::chrono_literals;
using Ms = std::chrono::milliseconds;

// Drives a HoverTracker the way the hover thread does, on a made-up clock.
class Timeline {
  public:
    explicit Timeline(std::uint32_t delay_ms = 180) : delay_ms_(delay_ms) {}

    // One poll at `at` (ms from the start) after the cursor moved to `p`.
    void move(int at, Point p) {
        position_ = p;
        ++counter_;
        poll(at);
    }
    // Polls every 30 ms from `from` up to and including `to`, without movement.
    void still(int from, int to) {
        for (int t = from; t <= to; t += 30) poll(t);
    }
    void poll(int at) {
        const auto outcome = tracker_.poll(position_, counter_, start_ + Ms(at), delay_ms_, [this] {
            ++game_checks;
            return game_in_front;
        });
        if (outcome.leave) events.push_back("leave@" + std::to_string(at));
        if (outcome.scan) {
            events.push_back("scan@" + std::to_string(at) + " " + std::to_string(position_.x) +
                             "," + std::to_string(position_.y));
        }
    }

    bool game_in_front = true;
    int game_checks = 0;
    std::vector<std::string> events;

  private:
    HoverTracker tracker_;
    HoverTracker::Clock::time_point start_{std::chrono::hours(1)};
    std::uint32_t delay_ms_;
    Point position_;
    std::uint32_t counter_ = 0;
};

using Events = std::vector<std::string>;

TEST(HoverTracker, OneScanPerRestAndNoneWhileStill) {
    Timeline t;
    t.move(0, {500, 500});
    t.still(30, 150);
    EXPECT_TRUE(t.events.empty());
    EXPECT_EQ(t.game_checks, 0);  // asked only once every other condition holds
    t.still(180, 3000);
    EXPECT_EQ(t.events, Events{"scan@180 500,500"});
    EXPECT_EQ(t.game_checks, 1);
}

TEST(HoverTracker, DelayCountsWholeMilliseconds) {
    Timeline t(50);
    t.move(0, {10, 10});
    t.poll(49);
    EXPECT_TRUE(t.events.empty());
    t.poll(50);
    EXPECT_EQ(t.events, Events{"scan@50 10,10"});
}

TEST(HoverTracker, TremorUpToThreePixelsKeepsTheRest) {
    struct Case {
        Point tremor;
        Events expected;
    };
    const Case cases[] = {
        {{503, 497}, {"scan@180 503,497"}},
        {{497, 503}, {"scan@180 497,503"}},
        {{504, 500}, {"scan@270 504,500"}},
        {{500, 496}, {"scan@270 500,496"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.tremor.x) + "," + std::to_string(c.tremor.y));
        Timeline t;
        t.move(0, {500, 500});
        t.still(30, 60);
        t.move(90, c.tremor);
        t.still(120, 400);
        EXPECT_EQ(t.events, c.expected);
    }
}

TEST(HoverTracker, MovingPollNeverScans) {
    Timeline t;
    t.move(0, {500, 500});
    for (int at = 30; at <= 600; at += 30) t.move(at, {500 + (at / 30) % 2, 500});  // jitter
    EXPECT_TRUE(t.events.empty());
    t.poll(630);  // still again: the rest began at 0
    EXPECT_EQ(t.events, Events{"scan@630 500,500"});
}

TEST(HoverTracker, LeaveAtFortyOnePixelsAndOnlyOnce) {
    Timeline t;
    t.move(0, {500, 500});
    t.still(30, 180);
    ASSERT_EQ(t.events, Events{"scan@180 500,500"});
    t.move(210, {540, 500});
    t.move(240, {460, 540});
    EXPECT_EQ(t.events.size(), 1u);  // 40 px still counts as staying
    t.move(270, {541, 500});
    t.move(300, {600, 500});
    t.move(330, {500, 500});
    EXPECT_EQ(t.events, (Events{"scan@180 500,500", "leave@270"}));
}

TEST(HoverTracker, LeaveIsMeasuredFromTheScanNotTheRest) {
    Timeline t;
    t.move(0, {500, 500});
    t.still(30, 180);
    t.move(210, {500, 530});  // a new rest 30 px away, too short for a scan
    t.move(240, {500, 459});  // 41 px from the scan, 71 from that rest
    EXPECT_EQ(t.events, (Events{"scan@180 500,500", "leave@240"}));
}

TEST(HoverTracker, RescanNeedsEightPixelsFromTheLastScan) {
    struct Case {
        Point rest;
        Events expected;
    };
    const Case cases[] = {
        {{505, 500}, {"scan@180 500,500"}},
        {{500, 493}, {"scan@180 500,500"}},
        {{508, 500}, {"scan@180 500,500", "scan@450 508,500"}},
        {{492, 508}, {"scan@180 500,500", "scan@450 492,508"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rest.x) + "," + std::to_string(c.rest.y));
        Timeline t;
        t.move(0, {500, 500});
        t.still(30, 180);
        t.move(210, c.rest);  // more than 3 px: a new rest; the spacing allows 430 on
        t.still(240, 2000);
        EXPECT_EQ(t.events, c.expected);
    }
}

TEST(HoverTracker, RescanWaitsTwoHundredFiftyMilliseconds) {
    Timeline t(50);
    t.move(0, {500, 500});
    t.poll(50);
    ASSERT_EQ(t.events, Events{"scan@50 500,500"});
    t.move(60, {520, 500});
    t.poll(120);  // rested 60 ms: only the spacing holds it back
    t.poll(299);
    EXPECT_EQ(t.events.size(), 1u);
    t.poll(300);
    EXPECT_EQ(t.events, (Events{"scan@50 500,500", "scan@300 520,500"}));
}

TEST(HoverTracker, ShortDelayNeverScansFasterThanTheSpacing) {
    Timeline t(50);
    int last = -1000;
    t.move(0, {0, 0});
    for (int at = 30, i = 1; at < 5000; at += 30, ++i) {
        const std::size_t before = t.events.size();
        if (i % 3 == 0) {
            t.move(at, {(i % 2) * 20, 0});  // hop between two spots 20 px apart
        } else {
            t.poll(at);
        }
        if (t.events.size() > before && t.events.back().starts_with("scan@")) {
            EXPECT_GE(at - last, 250) << t.events.back();
            last = at;
        }
    }
    EXPECT_GT(last, 0);
}

TEST(HoverTracker, RestOverAnotherProgramStaysPending) {
    Timeline t;
    t.game_in_front = false;
    t.move(0, {300, 300});
    t.still(30, 900);
    EXPECT_TRUE(t.events.empty());
    EXPECT_EQ(t.game_checks, 25);  // every still poll from 180 ms on
    t.game_in_front = true;        // brought to the front without touching the mouse
    t.poll(930);
    EXPECT_EQ(t.events, Events{"scan@930 300,300"});
}

TEST(HoverTracker, MoveWhilePendingRestartsTheRest) {
    Timeline t;
    t.game_in_front = false;
    t.move(0, {300, 300});
    t.still(30, 600);
    t.move(630, {310, 300});
    t.game_in_front = true;
    t.still(660, 780);
    EXPECT_TRUE(t.events.empty());
    t.poll(810);
    EXPECT_EQ(t.events, Events{"scan@810 310,300"});
}

TEST(MouseRecord, RecordsOnlyWhileHoverIsEnabled) {
    MouseRecord record;
    std::atomic<bool> enabled{false};
    HoverTracker tracker;
    const auto start = HoverTracker::Clock::now();
    // Polls every 30 ms from `from` to `to` ms; whether any of them scanned or left.
    const auto polls = [&](int from, int to) {
        std::pair<bool, bool> seen{false, false};
        for (int t = from; t < to; t += 30) {
            const auto out =
                tracker.poll(unpack_point(record.last_position), record.move_counter,
                             start + std::chrono::milliseconds(t), 180, [] { return true; });
            seen.first |= out.scan;
            seen.second |= out.leave;
        }
        return seen;
    };
    polls(0, 30);  // the tracker's first look at the record

    record.on_move(enabled, {500, 500});
    record.on_move(enabled, {900, 100});
    EXPECT_EQ(record.move_counter.load(), 0u);
    EXPECT_EQ(record.last_position.load(), 0u);
    EXPECT_EQ(polls(30, 3000), (std::pair{false, false})) << "a disabled hook starts nothing";

    enabled = true;
    record.on_move(enabled, {-1, 2});
    EXPECT_EQ(record.move_counter.load(), 1u);
    EXPECT_EQ(record.last_position.load(), 0xFFFF'FFFF'0000'0002u);
    EXPECT_EQ(unpack_point(record.last_position.load()), (Point{-1, 2}));
    EXPECT_TRUE(polls(3000, 6000).first) << "the same tracker scans a recorded rest";
}

TEST(MouseRecord, CounterWraps) {
    MouseRecord record;
    const std::atomic<bool> enabled{true};
    record.move_counter = UINT32_MAX;
    record.on_move(enabled, {1, 1});
    EXPECT_EQ(record.move_counter.load(), 0u);
    EXPECT_EQ(unpack_point(record.last_position.load()), (Point{1, 1}));
}

TEST(HoverGeometry, PackingAndDistance) {
    const Point points[] = {{0, 0}, {-1, -1}, {INT32_MIN, INT32_MAX}, {1920, -1080}};
    for (const Point p : points) EXPECT_EQ(unpack_point(pack_point(p)), p);
    EXPECT_EQ(pack_point({1, 0}), 1ull << 32);
    EXPECT_EQ(chebyshev_distance({500, 500}, {541, 480}), 41);
    EXPECT_EQ(chebyshev_distance({500, 500}, {497, 460}), 40);
    EXPECT_EQ(chebyshev_distance({-5, 0}, {5, 0}), 10);
    EXPECT_EQ(chebyshev_distance({INT32_MIN, 0}, {INT32_MAX, 0}), INT32_MAX);
}

}  // namespace
}  // namespace pellora::helper
