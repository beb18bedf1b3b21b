#include "platform/helper_platform.hpp"

namespace pellora::platform {
namespace {

class NoGameCheck final : public GameCheck {
public:
    bool game_in_front() override { return false; }
};

}  // namespace

std::unique_ptr<GameCheck> make_game_check() { return std::make_unique<NoGameCheck>(); }

}  // namespace pellora::platform
