// CPU cost of the helper's input monitoring and hover polling: the real helper
// on a private X server with hover on, idle and under a burst of pointer moves.
// Goals: idle below 0.5 % of one core; a burst of 1000 moves a second adds
// below 2 %.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// A child process that is killed when this object goes.
struct Child {
    pid_t pid = -1;
    ~Child() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

bool spawn(Child& child, std::vector<std::string> argv, int stdin_fd, int report_fd,
           int stdout_fd = -1) {
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdin_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stdin_fd, 0);
    if (stdout_fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdout_fd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (report_fd < 0) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawnp(&child.pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0;
}

// Starts Xvfb on a free display and returns its name, or "" on failure.
std::string start_xvfb(Child& server) {
    int fds[2];
    if (::pipe(fds) != 0) return "";
    const bool ok = spawn(server,
                          {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                           "1280x1024x24", "-nolisten", "tcp", "+extension", "RECORD"},
                          -1, -1);
    ::close(fds[1]);
    std::string number;
    pollfd pfd{fds[0], POLLIN, 0};
    while (ok && ::poll(&pfd, 1, 20000) > 0) {
        char c;
        if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
        number.push_back(c);
    }
    ::close(fds[0]);
    return number.empty() ? "" : ":" + number;
}

// User plus system time of a process, in seconds.
double cpu_seconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close_paren = text.rfind(')');
    if (close_paren == std::string::npos) return 0;
    std::istringstream fields(text.substr(close_paren + 2));
    std::string field;
    unsigned long long utime = 0;
    unsigned long long stime = 0;
    for (int i = 3; fields >> field; ++i) {  // field 3 is the state
        if (i == 14) utime = std::stoull(field);
        if (i == 15) {
            stime = std::stoull(field);
            break;
        }
    }
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

struct Sample {
    double cpu;
    Clock::time_point at;
};
Sample sample(pid_t pid) {
    return {cpu_seconds(pid), Clock::now()};
}
double percent(const Sample& from, const Sample& to) {
    const double wall = std::chrono::duration<double>(to.at - from.at).count();
    return 100.0 * (to.cpu - from.cpu) / wall;
}

// The next line the helper writes, within `timeout_ms`; empty when none comes.
std::string read_line(int fd, int timeout_ms) {
    std::string line;
    pollfd pfd{fd, POLLIN, 0};
    char c;
    while (::poll(&pfd, 1, timeout_ms) > 0 && ::read(fd, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

}  // namespace

int main() {
    const auto helper_exe =
        std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "pellora";
    Child server;
    const std::string display = start_xvfb(server);
    if (display.empty()) {
        std::fprintf(stderr, "helper_idle_bench: cannot start Xvfb\n");
        return 1;
    }
    ::setenv("DISPLAY", display.c_str(), 1);

    int to_helper[2], from_helper[2];
    if (::pipe(to_helper) != 0 || ::pipe(from_helper) != 0) return 1;
    Child helper;
    if (!spawn(helper, {helper_exe.string(), "--hotkey-helper"}, to_helper[0], 2, from_helper[1])) {
        std::fprintf(stderr, "helper_idle_bench: cannot start %s\n", helper_exe.c_str());
        return 1;
    }
    ::close(to_helper[0]);
    ::close(from_helper[1]);
    if (const auto ready = read_line(from_helper[0], 20000);
        ready.rfind("{\"t\":\"ready\"", 0) != 0) {
        std::fprintf(stderr, "helper_idle_bench: the helper said \"%s\", not ready\n",
                     ready.c_str());
        return 1;
    }
    const std::string config = "{\"t\":\"config\",\"enabled\":true,\"autoHover\":true}\n";
    if (::write(to_helper[1], config.data(), config.size()) < 0) return 1;

    Display* x = XOpenDisplay(nullptr);
    if (!x) return 1;
    std::this_thread::sleep_for(std::chrono::seconds(2));  // start-up is not idle time

    const Sample idle_start = sample(helper.pid);
    std::this_thread::sleep_for(std::chrono::seconds(30));
    const Sample idle_end = sample(helper.pid);

    // 1000 moves a second on a small square, paced by an absolute schedule.
    constexpr int rate = 1000;
    constexpr int seconds = 10;
    const auto step = std::chrono::microseconds(1'000'000 / rate);
    const Sample burst_start = sample(helper.pid);
    auto next = Clock::now();
    for (int i = 0; i < rate * seconds; ++i) {
        const int phase = i % 40;
        const int dx = phase < 10 ? phase : phase < 20 ? 10 : phase < 30 ? 30 - phase : 0;
        const int dy = phase < 10 ? 0 : phase < 20 ? phase - 10 : phase < 30 ? 10 : 40 - phase;
        XTestFakeMotionEvent(x, -1, 600 + dx, 500 + dy, CurrentTime);
        XFlush(x);
        next += step;
        std::this_thread::sleep_until(next);
    }
    XSync(x, False);
    const Sample burst_end = sample(helper.pid);
    const double achieved =
        rate * seconds / std::chrono::duration<double>(burst_end.at - burst_start.at).count();

    // A helper that died or hung would measure as idle: it must still answer a scan.
    const std::string scan = "{\"t\":\"scan\"}\n";
    const bool wrote =
        ::write(to_helper[1], scan.data(), scan.size()) == static_cast<ssize_t>(scan.size());
    const std::string answer = wrote ? read_line(from_helper[0], 20000) : "";
    if (answer.rfind("{\"t\":\"scan", 0) != 0) {
        std::fprintf(stderr,
                     "helper_idle_bench: no figures, the helper stopped answering (\"%s\")\n",
                     answer.c_str());
        return 1;
    }

    const double idle = percent(idle_start, idle_end);
    const double burst = percent(burst_start, burst_end);
    std::printf("helper idle, hover on, 30 s:      %.3f %% of one core (goal < 0.5 %%)\n", idle);
    std::printf("helper during %.0f moves/s, %d s: %.3f %% of one core\n", achieved, seconds,
                burst);
    std::printf("burst adds:                       %.3f %% of one core (goal < 2 %%)\n",
                burst - idle);
    std::printf("the helper answered a scan after the measurements: %s\n", answer.c_str());
    XCloseDisplay(x);
    ::close(to_helper[1]);
    ::close(from_helper[0]);
    return 0;
}
