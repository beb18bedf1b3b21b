#include "ext/tesseract_engine.hpp"
#include "platform/entry.hpp"
#include "platform/process_info.hpp"

namespace pellora::platform {

helper::HelperEnvironment make_helper_environment() {
    helper::HelperEnvironment env;
    env.hooks = make_input_hooks();
    env.screen = make_screen();
    env.game = make_game_check();
    env.make_engine = ext::make_tesseract_factory();
    std::string error;
    if (auto exe = current_executable(error)) env.executable_dir = exe->parent_path();
    return env;
}

}  // namespace pellora::platform
