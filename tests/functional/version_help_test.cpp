// `pellora --version` and `pellora --help` as a user types them: text on standard
// output, exit status 0, and no display needed (none is given, so opening any
// window would fail).
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/about.hpp"

namespace pellora::test {
namespace {

struct ProductRun {
    std::string out;
    int status = -1;
};

// Runs the built product with `arguments` and no display; standard error is
// kept apart so that only standard output is compared.
ProductRun run_product(const std::string& arguments, const std::string& redirect = "") {
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 " PELLORA_BINARY_DIR
                                "/pellora " +
                                arguments + " 2>/dev/null" + redirect;
    ProductRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.out.append(buffer, got);
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

TEST(VersionAndHelp, PrintTheirTextAndEndWithoutADisplay) {
    const app::AppConfig config = app::build_app_config();
    const std::string version =
        "Pellora " + config.version + "\nservice: " + config.page_origin +
        "\nplatform: linux-x86_64\nupdates: " +
        (config.updater.self_update ? "by the app itself\n" : "by the package manager\n");
    const struct {
        std::string arguments;
        std::string starts_with;
    } cases[] = {
        {"--version", version},
        {"--flea-debug --version", version},
        {"unknown --version", version},
        {"--help", "Usage: pellora [--flea-debug]\n"},
        {"--version --help", "Usage: pellora [--flea-debug]\n"},
    };
    for (const auto& c : cases) {
        const ProductRun run = run_product(c.arguments);
        EXPECT_EQ(run.status, 0) << c.arguments;
        EXPECT_TRUE(run.out.starts_with(c.starts_with)) << c.arguments << ":\n" << run.out;
        if (c.starts_with == version) {
            EXPECT_EQ(run.out, version) << c.arguments;
        }
    }
    EXPECT_EQ(run_product("--help").out, app::help_text(config));
}

TEST(VersionAndHelp, OtherArgumentsStillStartTheShell) {
    // Without a display the shell cannot start: its report and status 1, not a version.
    for (const char* arguments : {"", "--Version", "--version=1", "-h", "--flea-debug"}) {
        const ProductRun run = run_product(arguments);
        EXPECT_EQ(run.status, 1) << arguments;
        EXPECT_EQ(run.out, "") << arguments;
    }
}

// The exit status of the product run with `argument`, its standard output a pipe
// whose reader has gone, no display, and SIGPIPE as a shell leaves it; minus the
// signal that ended it, if one did.
int status_into_closed_pipe(const char* argument) {
    int ends[2];
    if (pipe(ends) != 0) return -1000;
    close(ends[0]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, ends[1]);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t default_signals;
    sigemptyset(&default_signals);
    sigaddset(&default_signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &default_signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    std::string program = PELLORA_BINARY_DIR "/pellora";
    std::string arg = argument;
    char* argv[] = {program.data(), arg.data(), nullptr};
    std::vector<char*> env;
    for (char** entry = environ; *entry; ++entry) {
        if (std::strncmp(*entry, "DISPLAY=", 8) != 0) env.push_back(*entry);
    }
    env.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(ends[1]);
    if (spawned != 0) return -1000;
    int raw = 0;
    if (waitpid(pid, &raw, 0) != pid) return -1000;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -WTERMSIG(raw);
}

TEST(VersionAndHelp, ATextThatCannotBeWrittenIsAFailure) {
    EXPECT_EQ(run_product("--version", " >/dev/full").status, 1);
    // `pellora --help | head -c 0`: status 1, not the end by SIGPIPE a shell shows as 141.
    for (const char* argument : {"--version", "--help"}) {
        EXPECT_EQ(status_into_closed_pipe(argument), 1) << argument;
    }
}

}  // namespace
}  // namespace pellora::test
