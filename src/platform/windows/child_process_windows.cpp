#include "platform/windows/child_process_windows.hpp"

#include <algorithm>
#include <memory>
#include <vector>

namespace pellora::platform::windows {
namespace {

struct AttributeListDeleter {
    void operator()(LPPROC_THREAD_ATTRIBUTE_LIST list) const {
        DeleteProcThreadAttributeList(list);
    }
};

}  // namespace

Result<ChildHandles> start_child_process(const std::wstring& program, std::wstring command_line,
                                         DWORD creation_flags, STARTUPINFOW startup,
                                         std::span<const HANDLE> inherited) {
    std::vector<HANDLE> handles;
    for (const HANDLE handle : inherited) {
        if (handle && handle != INVALID_HANDLE_VALUE &&
            std::ranges::find(handles, handle) == handles.end())
            handles.push_back(handle);
    }

    STARTUPINFOEXW extended{};
    extended.StartupInfo = startup;
    extended.StartupInfo.cb = sizeof(extended);
    // The list must outlive CreateProcessW, and so must the handle array it points to.
    std::vector<char> list_memory;
    std::unique_ptr<std::remove_pointer_t<LPPROC_THREAD_ATTRIBUTE_LIST>, AttributeListDeleter> list;
    if (!handles.empty()) {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        list_memory.resize(size);
        auto* raw = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_memory.data());
        if (!InitializeProcThreadAttributeList(raw, 1, 0, &size))
            return fail("preparing the child's handles: " + error_text(GetLastError()));
        list.reset(raw);
        if (!UpdateProcThreadAttribute(raw, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles.data(),
                                       handles.size() * sizeof(HANDLE), nullptr, nullptr))
            return fail("preparing the child's handles: " + error_text(GetLastError()));
        extended.lpAttributeList = raw;
    }

    PROCESS_INFORMATION info{};
    if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr,
                        handles.empty() ? FALSE : TRUE,
                        creation_flags | (handles.empty() ? 0 : EXTENDED_STARTUPINFO_PRESENT),
                        nullptr, nullptr, &extended.StartupInfo, &info)) {
        return fail(error_text(GetLastError()));
    }
    return ChildHandles{Handle(info.hProcess), Handle(info.hThread)};
}

}  // namespace pellora::platform::windows
