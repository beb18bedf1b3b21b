#pragma once
// What the helper role needs from the operating system. Implemented once per
// platform (src/platform/linux, src/platform/windows); the core sees only this.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/geometry.hpp"
#include "flea/screen_frame.hpp"

namespace pellora::platform {

class Screen {
public:
    virtual ~Screen() = default;
    virtual std::optional<Point> cursor_position() = 0;
    // Position and size of the whole virtual desktop.
    virtual Rect virtual_screen() = 0;
    // Grabs `area` (non-empty, inside the virtual desktop) as B,G,R,X pixels.
    virtual std::optional<flea::ScreenFrame> grab(const Rect& area) = 0;
};

class GameCheck {
public:
    virtual ~GameCheck() = default;
    // True when the foreground window belongs to the game's process.
    virtual bool game_in_front() = 0;
};

// Global, non-consuming input monitoring whose callbacks run on the thread that
// calls run().
class InputHooks {
public:
    virtual ~InputHooks() = default;
    // Each returns the failure's description, or nothing on success.
    virtual std::optional<std::string> install_mouse(std::function<void(Point)> on_move) = 0;
    virtual std::optional<std::string> install_keyboard(
        std::function<void(std::uint32_t vk, bool down)> on_key) = 0;
    // Pumps events until the loop ends.
    virtual void run() = 0;
};

std::unique_ptr<Screen> make_screen();
std::unique_ptr<GameCheck> make_game_check();
std::unique_ptr<InputHooks> make_input_hooks();

// Process-wide set-up of the helper: physical-pixel coordinates, raw binary
// standard streams, and a broken pipe reported as a failed write.
void prepare_helper_process();

}  // namespace pellora::platform
