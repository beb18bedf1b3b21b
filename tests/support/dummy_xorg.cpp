#include "support/dummy_xorg.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

extern char** environ;

namespace pellora::test {

namespace {

// No input devices: the server must not pick up the machine's own.
constexpr const char* config = R"(Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "AutoAddGPU" "false"
EndSection
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 65536
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0-1000.0
    VertRefresh 5.0-200.0
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Virtual 4096 2048
    EndSubSection
EndSection
)";

std::string text_of(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace

DummyXorg::DummyXorg() {
    std::ofstream(dir_ / "xorg.conf") << config;
    // An empty folder in place of the machine's xorg.conf.d.
    std::filesystem::create_directory(dir_ / "xorg.conf.d");
    // -sharevts -novtswitch: as root, Xorg would otherwise switch the console to
    // a virtual terminal of its own. -noreset: the layout set by xrandr must
    // outlive xrandr, the last client to leave.
    const auto in_dir = [this](const char* name) { return (dir_ / name).string(); };
    std::vector<std::string> argv{
        "Xorg",      "-config",          in_dir("xorg.conf"), "-configdir", in_dir("xorg.conf.d"),
        "-logfile",  in_dir("xorg.log"), "-nolisten",         "tcp",        "-noreset",
        "-sharevts", "-novtswitch",      "+extension",        "RANDR"};
    const auto errors = dir_ / "xorg.stderr";
    try {
        server_.emplace(std::move(argv), errors.string());
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string(e.what()) + "\n" + text_of(errors));
    }
}

void DummyXorg::xrandr(const std::vector<std::string>& args) const {
    const auto log = (dir_ / "xrandr.log").string();
    std::vector<std::string> argv{"xrandr", "-display", display()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    for (auto& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, "xrandr", &actions, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start xrandr");
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string command;
        for (const auto& a : argv) command += a + " ";
        throw std::runtime_error(command + "failed:\n" + text_of(log));
    }
}

}  // namespace pellora::test
