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
        // Worker threads are still running; end without tearing down what they use.
        std::fflush(stderr);
        std::_Exit(0);
    }
    if (auto error = app::run_shell_role(args, app::build_app_config())) {
        std::fprintf(stderr, "error while running the pellora desktop shell: %s\n", error->c_str());
        return 1;
    }
    return 0;
}
