// What the helper inherits on Windows: its pipe ends and nothing else of the
// shell's handles. The helper here is this test program started again, which
// reports what it was given. (Its pipes' write rule: tests/unit/helper_pipe_test.cpp.)
#include <windows.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/helper_spawn.hpp"
#include "platform/process.hpp"

namespace pellora::platform {
namespace {

constexpr const char* handle_variable = "PELLORA_PIPE_TEST_HANDLE";

// Runs only in the started copy: says whether the handle value it was given is the
// parent's signalled event, that is whether the handle was inherited.
TEST(HelperHandlesChild, ReportsTheParentsEvent) {
    const char* value = std::getenv(handle_variable);
    if (!value) GTEST_SKIP() << "runs only as the started helper";
    const auto handle = reinterpret_cast<HANDLE>(std::strtoull(value, nullptr, 10));
    DWORD flags = 0;
    const bool inherited =
        GetHandleInformation(handle, &flags) && WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
    const std::string report = inherited ? "inherited\n" : "not inherited\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), report.data(), DWORD(report.size()), &written,
              nullptr);
}

// The helper gets its pipe ends and nothing else of the shell's inheritable handles.
TEST(HelperHandles, TheHelperInheritsItsPipesOnly) {
    const auto self = current_executable();
    ASSERT_TRUE(self) << self.error();
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE event = CreateEventW(&inheritable, TRUE, TRUE, nullptr);
    ASSERT_TRUE(event);
    const std::string value = std::to_string(reinterpret_cast<std::uintptr_t>(event));
    _putenv_s(handle_variable, value.c_str());
    auto helper = spawn_helper(*self, {"--gtest_filter=HelperHandlesChild.ReportsTheParentsEvent"});
    _putenv_s(handle_variable, "");
    ASSERT_TRUE(helper) << helper.error();
    std::string output;
    std::array<char, 4096> buffer;
    for (;;) {
        const auto got = helper->output->read(buffer);
        ASSERT_TRUE(got) << got.error();
        if (*got == 0) break;
        output.append(buffer.data(), *got);
    }
    CloseHandle(event);
    // The report is one line among gtest's own.
    EXPECT_NE(output.find("not inherited\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("\ninherited\n"), std::string::npos) << output;
}

}  // namespace
}  // namespace pellora::platform
