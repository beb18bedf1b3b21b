// Root-window grabs, the virtual screen and the pointer against a real X server.
#include <gtest/gtest.h>

#include <thread>

#include "platform/helper_devices.hpp"
#include "scan/capture.hpp"
#include "support/xvfb.hpp"

// Last: Xlib's macros (None, Bool) clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace pellora::platform {
namespace {

class X11ScreenTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { test::shared_xvfb(); }  // 1280x1024x24
    void SetUp() override {
        display_ = XOpenDisplay(nullptr);
        ASSERT_TRUE(display_);
    }
    void TearDown() override { XCloseDisplay(display_); }

    // Paints the root window: left half pure red, right half (from x = 640) pure blue,
    // and a green square at (100, 200) of 10 x 10.
    void paint_root() {
        const Window root = DefaultRootWindow(display_);
        GC gc = XCreateGC(display_, root, 0, nullptr);
        XSetSubwindowMode(display_, gc, IncludeInferiors);
        XSetForeground(display_, gc, 0xff0000);
        XFillRectangle(display_, root, gc, 0, 0, 640, 1024);
        XSetForeground(display_, gc, 0x0000ff);
        XFillRectangle(display_, root, gc, 640, 0, 640, 1024);
        XSetForeground(display_, gc, 0x00ff00);
        XFillRectangle(display_, root, gc, 100, 200, 10, 10);
        XFreeGC(display_, gc);
        XSync(display_, False);
    }

    Display* display_ = nullptr;
};

std::array<std::uint8_t, 3> bgr_at(const scan::ScreenFrame& f, int x, int y) {
    const std::uint8_t* p = f.pixels.data() + (std::size_t(y) * f.width + x) * 4;
    return {p[0], p[1], p[2]};
}

TEST_F(X11ScreenTest, GrabsRootPixelsAsBgrxOnTheThreadThatUsesIt) {
    paint_root();
    auto screen = make_screen();  // made here, used on another thread, as in the helper
    std::optional<scan::ScreenFrame> frame, small;
    Rect desktop;
    std::thread([&] {
        desktop = screen->virtual_screen();
        frame = screen->grab({600, 150, 100, 80});
        small = screen->grab({105, 205, 3, 2});  // reuses the shared segment
    }).join();
    EXPECT_EQ(desktop, (Rect{0, 0, 1280, 1024}));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->left, 600);
    EXPECT_EQ(frame->top, 150);
    ASSERT_EQ(frame->width, 100u);
    ASSERT_EQ(frame->height, 80u);
    ASSERT_EQ(frame->pixels.size(), 100u * 80u * 4u);
    EXPECT_EQ(bgr_at(*frame, 0, 0), (std::array<std::uint8_t, 3>{0, 0, 255}));  // red
    EXPECT_EQ(bgr_at(*frame, 39, 79), (std::array<std::uint8_t, 3>{0, 0, 255}));
    EXPECT_EQ(bgr_at(*frame, 40, 0), (std::array<std::uint8_t, 3>{255, 0, 0}));  // blue
    ASSERT_TRUE(small);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(bgr_at(*small, x, y), (std::array<std::uint8_t, 3>{0, 255, 0}));
        }
    }
}

TEST_F(X11ScreenTest, CaptureRegionAroundThePointer) {
    paint_root();
    XTestFakeMotionEvent(display_, -1, 105, 205, CurrentTime);
    XSync(display_, False);
    auto screen = make_screen();
    const auto cursor = screen->cursor_position();
    ASSERT_TRUE(cursor);
    EXPECT_EQ(*cursor, (Point{105, 205}));
    const auto frame = scan::capture_region(*screen, *cursor);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->left, 0);
    EXPECT_EQ(frame->top, 0);
    EXPECT_EQ(frame->width, 625u);
    EXPECT_EQ(frame->height, 625u);
    EXPECT_EQ(scan::luma_at(*frame, 105, 205), scan::luma(0, 255, 0));
    EXPECT_FALSE(scan::is_black_frame(*frame));
    // Outside the desktop nothing is grabbed.
    EXPECT_FALSE(scan::capture_region(*screen, {1280 + 520, 100}));
}

}  // namespace
}  // namespace pellora::platform
