#include "app/roles.hpp"

#include <cstdio>
#include <cstdlib>

#include "app/about.hpp"
#include "platform/process.hpp"
#include "wire/command_line.hpp"

namespace pellora::app {
namespace {

// Exit status 0 only when the whole text was written.
int print(const std::string& text) {
    return platform::print_to_terminal(text) ? 0 : 1;
}

}  // namespace

int run_role(const std::vector<std::string>& args, const AppConfig& config) {
    switch (wire::select_role(args)) {
        case wire::Role::helper:
            run_helper_role(args);
            // Worker threads are still running; end without tearing down what they use.
            std::fflush(stderr);
            std::_Exit(0);
        case wire::Role::version:
            return print(version_text(config));
        case wire::Role::help:
            return print(help_text(config));
        case wire::Role::shell:
            break;
    }
    if (const auto ran = run_shell_role(args, config); !ran) {
        std::fprintf(stderr, "error while running the pellora desktop shell: %s\n",
                     ran.error().c_str());
        return 1;
    }
    return 0;
}

}  // namespace pellora::app
