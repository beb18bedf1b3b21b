// The product as a user runs it, but its updater trusts the throwaway key that
// the update test signs with (given at build time as PELLORA_TEST_UPDATER_KEY).
#include <cstdio>
#include <cstdlib>

#include "app/roles.hpp"
#include "platform/process.hpp"
#include "wire/command_line.hpp"

int main(int argc, char** argv) {
    using namespace pellora;
    const std::vector<std::string> args = platform::command_line(argc, argv);
    if (wire::select_role(args) == wire::Role::helper) {
        app::run_helper_role(args);
        std::fflush(stderr);
        std::_Exit(0);
    }
    app::AppConfig config = app::build_app_config();
    config.updater.public_key_base64 = PELLORA_TEST_UPDATER_KEY;
    if (auto error = app::run_shell_role(args, config)) {
        std::fprintf(stderr, "error while running the pellora desktop shell: %s\n", error->c_str());
        return 1;
    }
    return 0;
}
