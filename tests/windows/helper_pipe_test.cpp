// The helper's input pipe on Windows: a helper that stops reading costs the
// shell a dropped message, never a blocked thread. The helper here is this
// test program started again, which then only waits.
#include <windows.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "flea_host/helper_process.hpp"
#include "platform/helper_spawn.hpp"
#include "platform/process.hpp"

namespace pellora::platform {
namespace {

constexpr const char* child_variable = "PELLORA_PIPE_TEST_CHILD";

// Runs only in the started copy: reads nothing, ends after a while.
TEST(HelperPipeChild, WaitsWithoutReading) {
    if (!std::getenv(child_variable)) GTEST_SKIP() << "runs only as the started helper";
    Sleep(10000);
}

TEST(HelperPipe, WritesReturnAtOnceWhenTheHelperStopsReading) {
    const auto self = current_executable();
    ASSERT_TRUE(self) << self.error();
    _putenv_s(child_variable, "1");
    auto helper = spawn_helper(*self, {"--gtest_filter=HelperPipeChild.*"});
    _putenv_s(child_variable, "");
    ASSERT_TRUE(helper) << helper.error();
    const std::string line(100, 'x');
    flea_host::WriteOutcome written;
    int lines = 0;
    while ((written = helper->input->write_all(line + "\n")) && lines < 100000) ++lines;
    ASSERT_FALSE(written) << "the pipe never filled";
    EXPECT_EQ(written.kind(), flea_host::WriteOutcome::Kind::input_full);
    EXPECT_EQ(written.error(), flea_host::helper_input_full);
    EXPECT_GT(lines, 10);  // the pipe held what fitted
    EXPECT_EQ(helper->input->write_all(line + "\n").kind(),
              flea_host::WriteOutcome::Kind::input_full);
}

}  // namespace
}  // namespace pellora::platform
