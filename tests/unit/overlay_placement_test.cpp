#include "flea_host/overlay_placement.hpp"

#include <gtest/gtest.h>

namespace pellora::flea_host {
namespace {

struct PlacementCase {
    const char* name;
    Point cursor;
    OverlaySize size;
    Rect monitor;
    wire::OverlayAnchor anchor;
    std::int32_t offset_x;
    std::int32_t offset_y;
    Point expected;
};

constexpr Rect full_hd{0, 0, 1920, 1080};
constexpr Rect right_qhd{1920, 0, 2560, 1440};
constexpr Rect left_of_primary{-1920, 0, 1920, 1080};
constexpr Rect above_primary{0, -1080, 1920, 1080};
constexpr Rect none{0, 0, 0, 0};

const PlacementCase cases[] = {
    {"beside the cursor",
     {1000, 500},
     {380, 200},
     full_hd,
     wire::OverlayAnchor::cursor,
     18,
     18,
     {1036, 536}},
    {"both flips use the bare gap",
     {1800, 1000},
     {380, 200},
     full_hd,
     wire::OverlayAnchor::cursor,
     18,
     18,
     {1402, 782}},
    {"only the right edge flips",
     {1800, 100},
     {380, 200},
     full_hd,
     wire::OverlayAnchor::cursor,
     18,
     18,
     {1402, 136}},
    {"top right of the second monitor",
     {2000, 300},
     {380, 200},
     right_qhd,
     wire::OverlayAnchor::top_right,
     18,
     18,
     {4092, 8}},
    {"bottom right of the second monitor",
     {2000, 300},
     {380, 200},
     right_qhd,
     wire::OverlayAnchor::bottom_right,
     18,
     18,
     {4092, 1232}},
    {"a monitor left of the primary",
     {-1000, 500},
     {380, 200},
     left_of_primary,
     wire::OverlayAnchor::cursor,
     18,
     18,
     {-964, 536}},
    {"flip on the left monitor stays on it",
     {-100, 500},
     {380, 200},
     left_of_primary,
     wire::OverlayAnchor::cursor,
     18,
     18,
     {-498, 536}},
    {"right edge exactly at the margin: no flip",
     {1496, 500},
     {380, 200},
     full_hd,
     wire::OverlayAnchor::cursor,
     18,
     18,
     {1532, 536}},
    {"one pixel past the margin flips",
     {1497, 500},
     {380, 200},
     full_hd,
     wire::OverlayAnchor::cursor,
     18,
     18,
     {1099, 536}},
    {"a monitor above the primary",
     {500, -500},
     {380, 200},
     above_primary,
     wire::OverlayAnchor::cursor,
     18,
     18,
     {536, -464}},
    {"flip up on the monitor above",
     {500, -100},
     {380, 200},
     above_primary,
     wire::OverlayAnchor::cursor,
     18,
     18,
     {536, -318}},
    {"wider than the monitor sits at its left margin",
     {100, 100},
     {1800, 300},
     {0, 0, 1366, 768},
     wire::OverlayAnchor::cursor,
     18,
     18,
     {8, 136}},
    {"taller than the monitor sits at its top margin",
     {100, 100},
     {300, 900},
     {0, 0, 1366, 768},
     wire::OverlayAnchor::cursor,
     18,
     18,
     {136, 8}},
    {"negative offsets clamp to the margin",
     {0, 0},
     {380, 200},
     full_hd,
     wire::OverlayAnchor::cursor,
     -100,
     -100,
     {8, 8}},
    {"no monitor: the candidate unchanged",
     {1800, 1000},
     {380, 200},
     none,
     wire::OverlayAnchor::cursor,
     18,
     18,
     {1836, 1036}},
    {"no monitor with a corner anchor",
     {5, 5},
     {380, 200},
     none,
     wire::OverlayAnchor::bottom_right,
     0,
     0,
     {-388, -208}},
    {"extreme values do not wrap",
     {INT32_MAX, INT32_MAX},
     {380, 200},
     none,
     wire::OverlayAnchor::cursor,
     INT32_MAX,
     0,
     {INT32_MAX, INT32_MAX}},
};

TEST(PlaceOverlay, Table) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Point got =
            place_overlay(c.cursor, c.size, c.monitor, c.anchor, c.offset_x, c.offset_y);
        EXPECT_EQ(got.x, c.expected.x);
        EXPECT_EQ(got.y, c.expected.y);
    }
}

}  // namespace
}  // namespace pellora::flea_host
