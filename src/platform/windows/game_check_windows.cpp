#include <windows.h>

#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "helper/game_name.hpp"
#include "platform/helper_devices.hpp"
#include "platform/windows/win32_util.hpp"

namespace pellora::platform {
namespace {

using windows::Handle;

bool is_game_name(std::wstring_view name) {
    return helper::is_game_executable(
        windows::to_utf8(name, windows::InvalidUtf16::replace).value_or(std::string()));
}

std::wstring_view until_nul(const wchar_t* units, std::size_t capacity) {
    const std::wstring_view all(units, capacity);
    return all.substr(0, all.find(L'\0'));
}

// The snapshot's answer: true for the game, false for another name, a missing
// process or a failed snapshot alike (the caller then asks the process itself).
bool snapshot_says_game(DWORD pid) {
    const Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry)) {
        if (entry.th32ProcessID == pid) {
            return is_game_name(until_nul(entry.szExeFile, MAX_PATH));
        }
    }
    return false;
}

bool module_says_game(DWORD pid) {
    const Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, 0, pid));
    if (!process) return false;
    wchar_t name[MAX_PATH];
    const DWORD length = GetModuleBaseNameW(process.get(), nullptr, name, MAX_PATH);
    if (length == 0) return false;
    return is_game_name(std::wstring_view(name, std::min<DWORD>(length, MAX_PATH)));
}

class WindowsGameCheck final : public helper::GameCheck {
  public:
    bool game_in_front() override {
        const HWND window = GetForegroundWindow();
        if (!window) return false;
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        if (pid == 0) return false;
        return snapshot_says_game(pid) || module_says_game(pid);
    }
};

}  // namespace

std::unique_ptr<helper::GameCheck> make_game_check() {
    return std::make_unique<WindowsGameCheck>();
}

}  // namespace pellora::platform
