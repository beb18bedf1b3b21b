#include <csignal>
#include <cstdio>
#include <system_error>

#include "platform/process.hpp"

namespace pellora::platform {

Result<std::filesystem::path> current_executable() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return fail(ec.message());
    return path;
}

std::vector<std::string> command_line(int argc, char** argv) {
    // Linux arguments are bytes; matching is byte-exact, so they are kept as they are.
    return std::vector<std::string>(argv, argv + argc);
}

bool print_to_terminal(std::string_view text) {
    // A Linux program keeps the terminal it was started from.
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
           std::fflush(stdout) == 0;
}

void prepare_helper_process() {
    // A closed pipe must show up as a failed write (and a quiet exit), not a signal.
    std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace pellora::platform
