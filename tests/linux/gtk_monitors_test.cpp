// The shell's monitor lookup on a real X server with two monitors, under GDK
// scale 1 and 2. Both give the same physical rectangles: a difference only at
// scale 2 is a scaling fault, one at both a lookup fault.
#include <gdk/gdk.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "platform/linux/gtk_monitors.hpp"
#include "support/dummy_xorg.hpp"

namespace pellora {

void PrintTo(const Rect& r, std::ostream* out) {
    *out << r.width << "x" << r.height << "+" << r.x << "+" << r.y;
}

namespace test {
namespace {

// The layout set below, in X pixels, which are the physical ones: a monitor
// at the origin and the primary right of it, lower and shorter, so each edge
// of each has empty desktop beyond it somewhere.
constexpr Rect left{0, 0, 1024, 768};
constexpr Rect right{1024, 128, 1280, 720};

const DummyXorg& two_monitors() {
    static const auto server = [] {
        auto xorg = std::make_unique<DummyXorg>();
        xorg->xrandr({"--addmode", "DUMMY1", "1280x720"});
        xorg->xrandr({"--output", "DUMMY0", "--mode", "1024x768", "--pos", "0x0", "--output",
                      "DUMMY1", "--mode", "1280x720", "--pos", "1024x128", "--primary"});
        // GDK takes the outputs as last probed; a plain query probes them.
        xorg->xrandr({});
        return xorg;
    }();
    return *server;
}

struct Lookup {
    const char* what;
    Point physical;
    std::optional<Rect> monitor;
};

const Lookup lookups[] = {
    {"inside the left one", {500, 400}, left},
    {"inside the right one", {1600, 500}, right},
    {"left one's top-left pixel", {0, 0}, left},
    {"left of the left one", {-1, 400}, std::nullopt},
    {"above the left one", {500, -1}, std::nullopt},
    {"left one's last column", {1023, 50}, left},
    {"right of the left one, above the right one", {1024, 50}, std::nullopt},
    {"left one's right edge where the right one starts", {1024, 400}, right},
    {"left one's last row", {500, 767}, left},
    {"below the left one", {500, 768}, std::nullopt},
    {"right one's first column", {1024, 800}, right},
    {"left of the right one, below the left one", {1023, 800}, std::nullopt},
    {"right one's first row", {1600, 128}, right},
    {"above the right one", {1600, 127}, std::nullopt},
    {"right one's last column", {2303, 500}, right},
    {"right of the right one", {2304, 500}, std::nullopt},
    {"right one's last row", {1600, 847}, right},
    {"below the right one", {1600, 848}, std::nullopt},
    {"right one's bottom-right pixel", {2303, 847}, right},
    {"far from both", {5000, 5000}, std::nullopt},
    {"far before both", {-5000, -5000}, std::nullopt},
};

class GtkMonitors : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        const auto& xorg = two_monitors();
        // GDK reads the scale when it opens a display, so each scale has its own connection.
        gdk_set_allowed_backends("x11");
        ::setenv("GDK_SCALE", std::to_string(GetParam()).c_str(), 1);
        display_.reset(gdk_display_open(xorg.display().c_str()));
        ASSERT_TRUE(display_) << "cannot open " << xorg.display();
        gdk_display_manager_set_default_display(gdk_display_manager_get(), display_.get());
        ASSERT_EQ(gdk_display_get_n_monitors(display_.get()), 2);
        // Else the scale-2 run would quietly repeat the scale-1 one.
        ASSERT_EQ(gdk_monitor_get_scale_factor(gdk_display_get_monitor(display_.get(), 0)),
                  GetParam());
    }

  private:
    struct Closer {
        void operator()(GdkDisplay* d) const { gdk_display_close(d); }
    };
    std::unique_ptr<GdkDisplay, Closer> display_;
};

TEST_P(GtkMonitors, PointFindsTheMonitorItIsOn) {
    for (const auto& c : lookups) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::linux::monitor_containing(c.physical), c.monitor);
    }
}

TEST_P(GtkMonitors, PrimaryIsTheOneSetPrimary) {
    EXPECT_EQ(platform::linux::primary_monitor(), right);
}

INSTANTIATE_TEST_SUITE_P(Scale, GtkMonitors, ::testing::Values(1, 2),
                         [](const auto& info) { return "Scale" + std::to_string(info.param); });

}  // namespace
}  // namespace test
}  // namespace pellora
