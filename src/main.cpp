#include <cstdio>
#include <cstdlib>

#include "app/roles.hpp"
#include "platform/entry.hpp"

int main(int argc, char** argv) {
    using namespace pellora;
    const std::vector<std::string> args = platform::command_line(argc, argv);
    if (app::select_role(args) == app::Role::helper) {
        helper::run_helper(args, platform::make_helper_environment());
        // Worker threads are still running; end without tearing down what they use.
        std::fflush(stderr);
        std::_Exit(0);
    }
    if (auto error = platform::run_shell(args)) {
        std::fprintf(stderr, "error while running the pellora desktop shell: %s\n", error->c_str());
        return 1;
    }
    return 0;
}
