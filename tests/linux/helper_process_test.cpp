// The real process start and pipes, with the scripted stand-in helper.
#include "platform/helper_spawn.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "flea_host/flea_events.hpp"
#include "flea_host/flea_state.hpp"
#include "flea_host/helper_input.hpp"
#include "flea_host/supervisor.hpp"
#include "platform/process.hpp"
#include "support/eventually.hpp"
#include "support/fake_shell.hpp"
#include "support/files.hpp"
#include "support/scratch_dir.hpp"

namespace pellora {
namespace {

namespace fs = std::filesystem;
const fs::path scripted_helper = fs::path(PELLORA_BINARY_DIR) / "tools" / "scripted_helper";

std::string read_all(flea_host::ByteSource& source) {
    std::string out;
    std::array<char, 64> block{};
    for (;;) {
        const auto n = source.read(block);
        if (!n || *n == 0) return out;
        out.append(block.data(), *n);
    }
}

TEST(SpawnHelper, ArgumentsArriveVerbatimWithoutAShell) {
    const std::vector<std::string> args = {"%s|\n", "two words", "$HOME", "'q'", "a;b", ""};
    auto p = platform::spawn_helper("/usr/bin/printf", args);
    ASSERT_TRUE(p) << p.error();
    p->input.reset();
    EXPECT_EQ(read_all(*p->output), "two words|\n$HOME|\n'q'|\na;b|\n|\n");
}

TEST(SpawnHelper, EnvironmentAndWorkingDirectoryAreInherited) {
    ::setenv("PELLORA_SPAWN_PROBE", "probe value", 1);
    auto p = platform::spawn_helper("/bin/sh", {"-c", "echo \"$PELLORA_SPAWN_PROBE\"; pwd"});
    ASSERT_TRUE(p) << p.error();
    p->input.reset();
    EXPECT_EQ(read_all(*p->output), "probe value\n" + fs::current_path().string() + "\n");
}

TEST(SpawnHelper, AMissingProgramIsAnErrorText) {
    auto p = platform::spawn_helper("/nonexistent/pellora", {"--hotkey-helper"});
    ASSERT_FALSE(p);
    EXPECT_EQ(p.error(), "No such file or directory");
}

TEST(SpawnHelper, PipesEchoAndAWriteToAnEndedChildFailsWithoutASignal) {
    auto p = platform::spawn_helper("/bin/cat", {});
    ASSERT_TRUE(p) << p.error();
    EXPECT_TRUE(flea_host::write_helper_line(*p->input, "line one\n"));
    std::array<char, 64> block{};
    const auto n = p->output->read(block);
    ASSERT_TRUE(n) << n.error();
    EXPECT_EQ(std::string(block.data(), *n), "line one\n");
    // Without its output pipe cat ends at its next write; ours then find no reader.
    p->output.reset();
    flea_host::WriteOutcome written;
    ASSERT_TRUE(test::eventually([&] {
        written = flea_host::write_helper_line(*p->input, std::string(4096, 'x'));
        return !written;
    }));
    EXPECT_EQ(written.kind(), flea_host::WriteOutcome::Kind::failed);
    EXPECT_EQ(written.error(), "Broken pipe");
    // Still here: SIGPIPE did not end the test, and it is not left pending.
    sigset_t pending;
    sigpending(&pending);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
}

TEST(SpawnHelper, ReleasingTheHandlesReapsAnEndedChild) {
    const test::ScratchDir dir("host");
    const fs::path pid_file = dir.path() / "pid";
    auto p = platform::spawn_helper(scripted_helper,
                                    {"--pid-file", pid_file.string(), "--line", "@exit 0"});
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(read_all(*p->output), "");
    ASSERT_TRUE(test::eventually([&] { return fs::exists(pid_file); }));
    const pid_t pid = std::stoi(test::read_file(pid_file));
    p->handles.reset();
    // Reaped: no zombie entry left for our child.
    EXPECT_FALSE(fs::exists("/proc/" + std::to_string(pid)));
}

TEST(SpawnHelper, AChildThatOutlivesItsOutputIsReapedWhenItEnds) {
    const test::ScratchDir dir("host");
    const fs::path pid_file = dir.path() / "pid";
    // Closes its output at once, ends three seconds later.
    auto p = platform::spawn_helper(
        "/bin/sh", {"-c", "echo $$ >'" + pid_file.string() + "'; exec >&-; sleep 3"});
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(read_all(*p->output), "");
    ASSERT_TRUE(test::eventually([&] { return !test::read_file(pid_file).empty(); }));
    const std::string proc = "/proc/" + std::to_string(std::stoi(test::read_file(pid_file)));
    p->handles.reset();  // gives up waiting before the child ends
    EXPECT_TRUE(fs::exists(proc));
    // Gone entirely once it ends, not left as a zombie.
    EXPECT_TRUE(test::eventually([&] { return !fs::exists(proc); }));
}

// The flea host end to end over real pipes, with a fake window system.
TEST(FleaHostOverPipes, ConfigFirstScanNowAndOneHelperDeadWhenKilled) {
    const test::ScratchDir dir("host");
    const fs::path record = dir.path() / "received";
    const fs::path pid_file = dir.path() / "pid";
    const fs::path script = dir.path() / "script";
    std::ofstream(script)
        << "@wait {\"t\":\"scan\"}\n"
        << R"({"t":"scan","id":1,"text":"Roler","confidence":80,"rect":[1,2,3,4],)"
        << R"("cursor":[1000,500],"fallback":false,"source":"hotkey"})"
        << "\r\n"
        << "toggle B 7\n"
        << "@raw focus C\n";
    ::setenv("PELLORA_SCRIPTED_RECORD", record.c_str(), 1);
    ::setenv("PELLORA_SCRIPTED_PID_FILE", pid_file.c_str(), 1);
    ::setenv("PELLORA_SCRIPTED_SCRIPT", script.c_str(), 1);

    test::FakeShell shell(test::FakeShell::Loop::own_thread);
    shell.set_monitors({{0, 0, 1920, 1080}}, 0);
    flea_host::SupervisorDeps deps;
    deps.current_executable = [] { return Result<fs::path>(scripted_helper); };
    deps.spawn = platform::spawn_helper;
    wire::FleaSettings settings;
    settings.enabled = true;
    const std::vector<std::string> args = {"pellora", "--flea-debug"};
    std::shared_ptr<flea_host::FleaHost> host;
    shell.run_on_loop([&] {
        flea_host::FleaHostParts parts{shell, shell, {}, "http://127.0.0.1:4321", {}};
        host = flea_host::start_flea_host(std::move(parts), args, settings, deps);
    });
    shell.drain_loop();

    ASSERT_TRUE(test::eventually([&] { return fs::exists(pid_file); }));
    const std::string config_line =
        R"({"t":"config","enabled":true,"autoHover":false,"hoverDelayMs":180,"scanVk":112,)"
        R"("anchor":"cursor","offsetX":18,"offsetY":18})"
        "\n";
    ASSERT_TRUE(test::eventually([&] { return test::read_file(record) == config_line; }));
    shell.call_on_loop([&] { host->scan_now(); });
    ASSERT_TRUE(test::eventually(
        [&] { return test::read_file(record) == config_line + "{\"t\":\"scan\"}\n"; }));

    ASSERT_TRUE(shell.wait_until([&] { return !shell.events_named("hotkey:chord").empty(); }));
    EXPECT_EQ(shell.events_named("flea:scan").size(), 1u);
    EXPECT_EQ(shell.events_named("flea:scan")[0].target, "flea-overlay");
    ASSERT_TRUE(shell.window("flea-overlay"));
    EXPECT_TRUE(shell.window("flea-overlay")->visible);
    EXPECT_EQ(shell.window("flea-overlay")->position, (Point{1036, 536}));
    EXPECT_TRUE(shell.events_named("flea:error").empty());

    const pid_t pid = std::stoi(test::read_file(pid_file));
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    ASSERT_TRUE(shell.wait_until([&] { return !shell.events_named("flea:error").empty(); }));
    // Give a second report the chance to show up before counting.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The bytes after the last LF were a last line, handled before the end.
    const auto chords = shell.events_named("hotkey:chord");
    ASSERT_EQ(chords.size(), 2u);
    EXPECT_EQ(chords[1].payload, R"({"kind":"focus","letter":"C"})");
    EXPECT_EQ(shell.events().back().event, "flea:error");
    const auto errors = shell.events_named("flea:error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].payload,
              R"({"kind":"helperDead","message":"The hotkey helper stopped. Restart Pellora )"
              R"(to bring it back."})");
    shell.call_on_loop([&] { host->scan_now(); });
    EXPECT_TRUE(test::eventually([&] { return !fs::exists("/proc/" + std::to_string(pid)); }));
    EXPECT_EQ(shell.off_loop_operations(), 0);
    ::unsetenv("PELLORA_SCRIPTED_RECORD");
    ::unsetenv("PELLORA_SCRIPTED_PID_FILE");
    ::unsetenv("PELLORA_SCRIPTED_SCRIPT");
}

}  // namespace
}  // namespace pellora
