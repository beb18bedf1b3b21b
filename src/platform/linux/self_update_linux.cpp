#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/self_update.hpp"

namespace pellora::platform {
namespace {

std::string errno_text(int error) {
    return std::generic_category().message(error);
}

class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

std::optional<std::string> write_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno_text(errno);
        done += static_cast<std::size_t>(n);
    }
    return std::nullopt;
}

struct Restart {
    std::mutex mutex;
    std::filesystem::path executable;
    std::vector<std::string> args;
    bool armed = false;
};

Restart& restart_state() {
    // Built before the exit handler is registered, so destroyed after it ran.
    static Restart state;
    return state;
}

void exec_restart() {
    auto& state = restart_state();
    std::lock_guard lock(state.mutex);
    if (!state.armed) return;
    state.armed = false;
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    // Nothing of this process's pipes and sockets goes to the new one.
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    std::vector<char*> argv;
    for (auto& arg : state.args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::execv(state.executable.c_str(), argv.data());
    std::cerr << "updater: restart failed: " << errno_text(errno) << '\n';
}

std::vector<std::string> own_arguments() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::string> args;
    std::size_t start = 0;
    while (start < all.size()) {
        const auto end = all.find('\0', start);
        args.push_back(all.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return args;
}

}  // namespace

std::optional<std::string> replace_executable(const std::filesystem::path& target,
                                              const std::string& package) {
    std::string temp =
        (target.parent_path() / ("." + target.filename().string() + ".update-XXXXXX")).string();
    Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.get() < 0) return "creating a file beside " + target.string() + ": " + errno_text(errno);
    const auto fail = [&](std::string what) {
        ::unlink(temp.c_str());
        return std::optional<std::string>(std::move(what));
    };
    if (auto error = write_all(fd.get(), package)) return fail("writing " + temp + ": " + *error);
    if (::fsync(fd.get()) != 0) return fail("writing " + temp + ": " + errno_text(errno));
    if (::fchmod(fd.get(), 0755) != 0) return fail("chmod " + temp + ": " + errno_text(errno));
    if (::close(fd.release()) != 0) return fail("writing " + temp + ": " + errno_text(errno));
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        return fail("replacing " + target.string() + ": " + errno_text(errno));
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> running_executable() {
    static const std::optional<std::filesystem::path> path =
        []() -> std::optional<std::filesystem::path> {
        std::error_code ec;
        auto resolved = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (ec) return std::nullopt;
        return resolved;
    }();
    return path;
}

void restart_on_exit(const std::filesystem::path& executable) {
    auto& state = restart_state();
    std::lock_guard lock(state.mutex);
    if (state.armed) return;
    state.executable = executable;
    state.args = own_arguments();
    if (state.args.empty()) state.args.push_back(executable.string());
    state.armed = true;
    std::atexit(exec_restart);
}

std::optional<std::string> install_update(const std::string& verified_package) {
    const auto executable = running_executable();
    if (!executable) return std::string("cannot find the running executable");
    return replace_executable(*executable, verified_package);
}

void hand_over_to_update(const std::function<void()>& exit_shell) {
    if (const auto executable = running_executable()) restart_on_exit(*executable);
    exit_shell();
}

}  // namespace pellora::platform
