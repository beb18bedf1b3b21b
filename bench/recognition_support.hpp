#pragma once
// A private X server and the fixture game for the recognition benchmarks.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace pellora::bench {

namespace fs = std::filesystem;

inline fs::path source_dir() {
    return fs::path(__FILE__).parent_path().parent_path();
}
inline fs::path build_dir() {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path();
}

// A child with piped standard input and output.
class Child {
  public:
    explicit Child(std::vector<std::string> argv, bool quiet_stderr = true) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        if (quiet_stderr) posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        for (int fd : {in[0], in[1], out[0], out[1]}) posix_spawn_file_actions_addclose(&fa, fd);
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        const int rc = posix_spawnp(&pid_, args[0], &fa, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        ::close(in[0]);
        ::close(out[1]);
        in_ = in[1];
        out_ = out[0];
        if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
    }
    ~Child() {
        ::close(in_);
        ::close(out_);
        ::kill(pid_, SIGTERM);
        int st = 0;
        ::waitpid(pid_, &st, 0);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    void write_line(const std::string& line) {
        const std::string data = line + "\n";
        if (::write(in_, data.data(), data.size()) != static_cast<ssize_t>(data.size())) {
            throw std::runtime_error("write to child failed");
        }
    }
    std::optional<std::string> read_line(int timeout_ms = 20000) {
        for (;;) {
            if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return line;
            }
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, timeout_ms) <= 0) return std::nullopt;
            char buf[4096];
            const ssize_t n = ::read(out_, buf, sizeof buf);
            if (n <= 0) return std::nullopt;
            buffer_.append(buf, static_cast<std::size_t>(n));
        }
    }
    // Reads up to a line that starts with `prefix`.
    std::string expect(const std::string& prefix) {
        while (auto line = read_line()) {
            if (line->rfind(prefix, 0) == 0) return *line;
        }
        throw std::runtime_error("no \"" + prefix + "\" line from the child");
    }

  private:
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    std::string buffer_;
};

// Xvfb on a free display, exported as DISPLAY.
class Xvfb {
  public:
    explicit Xvfb(const std::string& screen = "1280x1024x24") {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe");
        std::vector<std::string> argv{"Xvfb",      "-displayfd", std::to_string(fds[1]),
                                      "-screen",   "0",          screen,
                                      "-nolisten", "tcp",        "-noreset"};
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addclose(&fa, fds[0]);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        const int rc = posix_spawnp(&pid_, "Xvfb", &fa, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        ::close(fds[1]);
        if (rc != 0) throw std::runtime_error("cannot start Xvfb");
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c;
        while (::poll(&p, 1, 20000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (number.empty()) throw std::runtime_error("Xvfb did not start");
        ::setenv("DISPLAY", (":" + number).c_str(), 1);
    }
    ~Xvfb() {
        ::kill(pid_, SIGTERM);
        int st = 0;
        ::waitpid(pid_, &st, 0);
    }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

  private:
    pid_t pid_ = -1;
};

// The fixture game in command mode over the item list, on its busy backdrop; waits
// until it has drawn.
inline std::unique_ptr<Child> start_game() {
    auto game = std::make_unique<Child>(std::vector<std::string>{
        (build_dir() / "tools" / "fake_game").string(), "--commands", "--items",
        (source_dir() / "tests" / "data" / "item_names.txt").string()});
    game->expect("ready");
    return game;
}

inline std::vector<std::string> item_names() {
    std::ifstream in(source_dir() / "tests" / "data" / "item_names.txt");
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') names.push_back(line);
    }
    return names;
}

inline const char* tessdata_dir() {
    const char* env = std::getenv("PELLORA_BENCH_TESSDATA");
    return env ? env : "/usr/share/tesseract-ocr/5/tessdata";
}

}  // namespace pellora::bench
