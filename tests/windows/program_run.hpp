#pragma once
// Running a program of the tests as a process of its own (a copy of a test in a
// folder of the test's making, say), for what only a fresh process shows: what it
// loads as it starts, and from where.
#include <windows.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "platform/windows/command_line_quote.hpp"
#include "platform/windows/win32_util.hpp"

namespace pellora::test {

inline std::string utf8(std::wstring_view text) {
    using namespace platform::windows;
    return to_utf8(text, InvalidUtf16::replace).value_or("(not UTF-16)");
}

// One environment variable, set for the life of this object (and so for the
// processes started meanwhile).
class EnvironmentVariable {
  public:
    EnvironmentVariable(const wchar_t* name, const wchar_t* value) : name_(name) {
        SetEnvironmentVariableW(name, value);
    }
    ~EnvironmentVariable() { SetEnvironmentVariableW(name_, nullptr); }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

  private:
    const wchar_t* name_;
};

// Runs `program` with its output going to `log` and gives its exit code; waits a
// minute at most (a hang guard).
inline Result<DWORD> run_program(const std::filesystem::path& program,
                                 const std::vector<std::string>& arguments,
                                 const std::filesystem::path& log) {
    using namespace platform::windows;
    const auto line = make_command_line(utf8(program.native()), arguments);
    auto wide = to_wide(line.value_or("")).value_or(L"");
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const Handle output(CreateFileW(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = startup.hStdError = output.get();
    PROCESS_INFORMATION info{};
    if (wide.empty() || !output ||
        !CreateProcessW(program.c_str(), wide.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &info)) {
        return fail("cannot run " + utf8(program.native()) + ": " + error_text(GetLastError()));
    }
    const Handle process(info.hProcess);
    const Handle thread(info.hThread);
    if (WaitForSingleObject(process.get(), 60'000) != WAIT_OBJECT_0) {
        TerminateProcess(process.get(), 1);
        return fail(utf8(program.native()) + " did not end within a minute");
    }
    DWORD code = 0;
    GetExitCodeProcess(process.get(), &code);
    return code;
}

}  // namespace pellora::test
