// The helper's input over this platform's real pipe, the same test on Linux and
// under Wine: a helper that stops reading costs the shell a dropped message or,
// within a line, a torn one after its wait; never a blocked thread. The helper
// here is this test program started again, which then only waits.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "flea_host/helper_input.hpp"
#include "platform/helper_spawn.hpp"
#include "platform/process.hpp"

namespace pellora::platform {
namespace {

using namespace std::chrono_literals;

constexpr const char* child_variable = "PELLORA_PIPE_TEST_CHILD";

void set_child_variable(const char* value) {
#ifdef _WIN32
    _putenv_s(child_variable, value);
#else
    ::setenv(child_variable, value, 1);
#endif
}

// Runs only in the started copy: reads nothing, ends after a while.
TEST(HelperPipeChild, WaitsWithoutReading) {
    const char* role = std::getenv(child_variable);
    if (!role || std::string(role) != "1") GTEST_SKIP() << "runs only as the started helper";
    std::this_thread::sleep_for(10s);
}

flea_host::HelperProcess start_helper_that_never_reads() {
    const auto self = current_executable();
    EXPECT_TRUE(self) << self.error();
    set_child_variable("1");
    auto helper = spawn_helper(*self, {"--gtest_filter=HelperPipeChild.*"});
    set_child_variable("");
    EXPECT_TRUE(helper) << helper.error();
    return std::move(*helper);
}

TEST(HelperPipe, WritesReturnAtOnceWhenTheHelperStopsReading) {
    const auto helper = start_helper_that_never_reads();
    const std::string line(100, 'x');
    flea_host::WriteOutcome written;
    int lines = 0;
    while ((written = flea_host::write_helper_line(*helper.input, line + "\n")) && lines < 100000)
        ++lines;
    ASSERT_FALSE(written) << "the pipe never filled";
    EXPECT_EQ(written.kind(), flea_host::WriteOutcome::Kind::input_full);
    EXPECT_EQ(written.error(), flea_host::helper_input_full);
    EXPECT_GT(lines, 10);  // the pipe held what fitted
    // Still full, still at once.
    EXPECT_EQ(flea_host::write_helper_line(*helper.input, line + "\n").kind(),
              flea_host::WriteOutcome::Kind::input_full);
}

// A line longer than the pipe holds begins, then waits for the helper to read,
// and gives up after its limit; the helper then never gets the rest of it.
TEST(HelperPipe, ALineTheHelperStopsReadingWithinIsTornAfterItsWait) {
    const auto helper = start_helper_that_never_reads();
    const std::string line = std::string(4 << 20, 'x') + "\n";
    const auto started = std::chrono::steady_clock::now();
    const auto written = flea_host::write_helper_line(*helper.input, line, 300ms);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(written.kind(), flea_host::WriteOutcome::Kind::line_torn) << written.error();
    EXPECT_EQ(written.error(), flea_host::helper_line_torn);
    EXPECT_GE(took, 300ms);
    EXPECT_LT(took, 5s);
}

}  // namespace
}  // namespace pellora::platform
