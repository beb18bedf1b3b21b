#include <linux/close_range.h>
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

#include "platform/linux/posix_util.hpp"
#include "platform/linux/update_package_linux.hpp"

namespace pellora::platform::linux {
namespace {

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
    std::cerr << "updater: restart failed: " << errno_text() << '\n';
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

}  // namespace pellora::platform::linux

namespace pellora::platform {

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

Result<> install_update(PackageFile& verified_package) {
    const auto executable = running_executable();
    if (!executable) return fail("cannot find the running executable");
    return linux::replace_executable(*executable, verified_package);
}

void remove_stale_update_packages() {
    // A package not yet installed has no name, or is removed with its owner.
}

void hand_over_to_update(const std::function<void()>& exit_shell) {
    if (const auto executable = running_executable()) linux::restart_on_exit(*executable);
    exit_shell();
}

}  // namespace pellora::platform
