#pragma once
// Starting a child process that inherits exactly the handles it is meant to have.
#include <windows.h>

#include <span>
#include <string>

#include "base/result.hpp"
#include "platform/windows/win32_util.hpp"

namespace pellora::platform::windows {

// The child's process and main-thread handles; closing them never ends it.
struct ChildHandles {
    Handle process;
    Handle thread;
};

// CreateProcessW of `program` with `command_line`. The child inherits the handles
// of `inherited` (each inheritable already; null ones and repeats are skipped) and
// none of the other inheritable handles this process holds at the time.
Result<ChildHandles> start_child_process(const std::wstring& program, std::wstring command_line,
                                         DWORD creation_flags, STARTUPINFOW startup,
                                         std::span<const HANDLE> inherited);

}  // namespace pellora::platform::windows
