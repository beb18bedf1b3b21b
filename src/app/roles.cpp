#include "app/roles.hpp"

#include <cstdio>
#include <cstdlib>

#include "wire/command_line.hpp"

namespace pellora::app {

int run_role(const std::vector<std::string>& args, const AppConfig& config) {
    if (wire::select_role(args) == wire::Role::helper) {
        run_helper_role(args);
        // Worker threads are still running; end without tearing down what they use.
        std::fflush(stderr);
        std::_Exit(0);
    }
    if (const auto ran = run_shell_role(args, config); !ran) {
        std::fprintf(stderr, "error while running the pellora desktop shell: %s\n",
                     ran.error().c_str());
        return 1;
    }
    return 0;
}

}  // namespace pellora::app
