#pragma once
// What the helper role watches: global input and the game in front. Each
// platform implements these (src/platform); tests use fakes.
#include <cstdint>
#include <functional>

#include "base/geometry.hpp"
#include "base/result.hpp"

namespace pellora::helper {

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
    virtual Result<> install_mouse(std::function<void(Point)> on_move) = 0;
    virtual Result<> install_keyboard(std::function<void(std::uint32_t vk, bool down)> on_key) = 0;
    // Pumps events until the loop ends.
    virtual void run() = 0;
};

}  // namespace pellora::helper
