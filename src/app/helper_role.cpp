#include "app/roles.hpp"
#include "ext/sha256.hpp"
#include "ext/tesseract_engine.hpp"
#include "helper/helper_main.hpp"
#include "platform/files.hpp"
#include "platform/helper_devices.hpp"
#include "platform/process.hpp"

namespace pellora::app {

void run_helper_role(std::span<const std::string> args) {
    platform::prepare_helper_process();
    helper::HelperEnvironment env;
    env.hooks = platform::make_input_hooks();
    env.screen = platform::make_screen();
    env.game = platform::make_game_check();
    env.make_engine = ext::make_tesseract_factory();
    env.language_data = {platform::read_regular_file, ext::sha256_hex};
    if (const auto exe = platform::current_executable()) env.executable_dir = exe->parent_path();
    helper::run_helper(args, std::move(env));
}

}  // namespace pellora::app
