#pragma once
// A child process with piped standard input and output, for driving real
// executables from tests.
#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pellora::test {

class ChildProcess {
  public:
    // argv[0] is the program path. `env` entries are added to (or override) the test's environment.
    // `stderr_file`, when given, receives the child's standard error (else inherited).
    explicit ChildProcess(std::vector<std::string> argv,
                          std::map<std::string, std::string> env = {},
                          std::string stderr_file = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool write(const std::string& bytes);
    void close_stdin();
    void close_stdout();

    // Next line of standard output without its LF; empty at end of output or on timeout.
    std::optional<std::string> read_line(
        std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Lines that arrive within `quiet`; stops at the first pause that long.
    std::vector<std::string> drain_lines(std::chrono::milliseconds quiet);

    // Exit status, or -1000 - signal when killed by a signal; empty on timeout.
    std::optional<int> wait_exit(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    void kill_now();
    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    int stdin_fd_ = -1;
    int stdout_fd_ = -1;
    std::string buffer_;
    std::optional<int> status_;
};

}  // namespace pellora::test
