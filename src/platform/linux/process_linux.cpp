#include <unistd.h>

#include <cerrno>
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

void limit_library_search() {}

std::vector<std::string> command_line(int argc, char** argv) {
    // Linux arguments are bytes; matching is byte-exact, so they are kept as they are.
    return std::vector<std::string>(argv, argv + argc);
}

bool print_to_terminal(std::string_view text) {
    // A Linux program keeps the terminal it was started from. Written past stdio,
    // so no buffered rest is tried again at exit.
    if (std::fflush(stdout) != 0) return false;
    // A reader that has gone away is a failed write, not a signal that ends the
    // program: SIGPIPE is ignored while these bytes go out.
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previous);
    bool written = true;
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            written = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    sigaction(SIGPIPE, &previous, nullptr);
    return written;
}

void prepare_helper_process() {
    // A closed pipe must show up as a failed write (and a quiet exit), not a signal.
    std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace pellora::platform
