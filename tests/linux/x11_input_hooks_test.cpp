// The RECORD-based input hooks against a real X server, driven by XTEST.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/helper_devices.hpp"
#include "support/child_process.hpp"
#include "support/xvfb.hpp"
#include "wire/virtual_keys.hpp"

// After gtest: Xlib defines macros such as None.
#include <X11/Xlib.h>

namespace pellora::platform {
namespace {

using namespace std::chrono_literals;

struct Seen {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> events;

    void add(std::string e) {
        {
            std::lock_guard lock(mutex);
            events.push_back(std::move(e));
        }
        changed.notify_all();
    }
    // Waits until `last` has arrived; returns everything seen and forgets it.
    std::vector<std::string> take_until(const std::string& last) {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, 20s, [&] { return !events.empty() && events.back() == last; });
        return std::exchange(events, {});
    }
};

std::string key_text(std::uint32_t vk, bool down) {
    char text[16];
    std::snprintf(text, sizeof text, "%s %02X", down ? "down" : "up", static_cast<unsigned>(vk));
    return text;
}

void drive(std::vector<std::string> commands) {
    commands.insert(commands.begin(), PELLORA_BINARY_DIR "/tools/xinput_driver");
    test::ChildProcess driver(std::move(commands));
    ASSERT_EQ(driver.wait_exit(20s), 0);
}

class X11InputHooksTest : public ::testing::Test {
  protected:
    // One monitor for the whole program: run() never returns, so its thread and
    // the object live until the process ends.
    static void SetUpTestSuite() {
        test::shared_xvfb();
        // When the server goes at exit, the monitor thread must not end the
        // process with Xlib's failure status: it waits for the end instead.
        XSetIOErrorHandler([](Display*) -> int {
            for (;;) ::pause();
        });
        static Seen seen;
        seen_ = &seen;
        static helper::InputHooks* hooks = make_input_hooks().release();  // outlives exit
        const auto mouse = hooks->install_mouse(
            [](Point p) { seen_->add("move " + std::to_string(p.x) + "," + std::to_string(p.y)); });
        ASSERT_TRUE(mouse) << mouse.error();
        const auto keyboard = hooks->install_keyboard(
            [](std::uint32_t vk, bool down) { seen_->add(key_text(vk, down)); });
        ASSERT_TRUE(keyboard) << keyboard.error();
        std::thread([] { hooks->run(); }).detach();
        // The context is enabled on that thread: wait until it records.
        for (int i = 0; i < 100; ++i) {
            drive({"move", "1", std::to_string(1 + i % 2)});
            std::unique_lock lock(seen_->mutex);
            if (seen_->changed.wait_for(lock, 200ms, [] { return !seen_->events.empty(); })) break;
        }
        std::this_thread::sleep_for(100ms);
        std::lock_guard lock(seen_->mutex);
        ASSERT_FALSE(seen_->events.empty()) << "no input recorded";
        seen_->events.clear();
    }
    static Seen* seen_;
};
Seen* X11InputHooksTest::seen_ = nullptr;

TEST_F(X11InputHooksTest, KeysArriveAsVirtualKeys) {
    drive({"key", "down", "Control_R", "tap", "b",         "tap",     "F2",  "tap",
           "7",   "tap",  "Up",        "key", "down",      "Shift_L", "tap", "b",
           "key", "up",   "Shift_L",   "tap", "Control_L", "key",     "up",  "Control_R"});
    EXPECT_EQ(seen_->take_until("up A3"),
              (std::vector<std::string>{"down A3", "down 42", "up 42", "down 71", "up 71",
                                        "down 37", "up 37", "down 26", "up 26", "down A0",
                                        "down 42", "up 42", "up A0", "down A2", "up A2", "up A3"}));
}

TEST_F(X11InputHooksTest, KeypadFollowsNumLock) {
    drive({"tap", "KP_4", "tap", "Num_Lock", "tap", "KP_4", "tap", "KP_0", "tap", "Num_Lock", "tap",
           "Escape"});
    EXPECT_EQ(
        seen_->take_until("up 1B"),
        (std::vector<std::string>{"down 25", "up 25", "down 90", "up 90", "down 64", "up 64",
                                  "down 60", "up 60", "down 90", "up 90", "down 1B", "up 1B"}));
}

TEST_F(X11InputHooksTest, PointerMovesArriveInScreenCoordinates) {
    drive({"move", "100", "200", "move", "1279", "0", "move", "640", "512"});
    EXPECT_EQ(seen_->take_until("move 640,512"),
              (std::vector<std::string>{"move 100,200", "move 1279,0", "move 640,512"}));
}

TEST(X11InputHooksFailure, NoDisplay) {
    const char* old = std::getenv("DISPLAY");
    const std::string saved = old ? old : "";
    const std::string nobody = test::display_without_server();
    ::setenv("DISPLAY", nobody.c_str(), 1);
    auto hooks = make_input_hooks();
    const auto mouse = hooks->install_mouse([](Point) {});
    const auto again = hooks->install_keyboard([](std::uint32_t, bool) {});
    if (old) ::setenv("DISPLAY", saved.c_str(), 1);
    ASSERT_FALSE(mouse);
    EXPECT_EQ(mouse.error(), "cannot open X display \"" + nobody + "\"");
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), mouse.error());
}

TEST(X11InputHooksFailure, ServerWithoutRecord) {
    const char* old = std::getenv("DISPLAY");
    const std::string saved = old ? old : "";
    const test::Xvfb server("1280x1024x24", false);  // sets DISPLAY
    // The server reports its display only once it accepts clients.
    const auto installed = make_input_hooks()->install_keyboard([](std::uint32_t, bool) {});
    if (old) ::setenv("DISPLAY", saved.c_str(), 1);
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error(), "the X server has no RECORD extension");
}

}  // namespace
}  // namespace pellora::platform
