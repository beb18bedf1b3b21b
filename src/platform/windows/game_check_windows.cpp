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
    return flea::is_game_executable(
        windows::to_utf8(name, windows::InvalidUtf16::replace).value_or(std::string()));
}

std::wstring_view until_nul(const wchar_t* units, std::size_t capacity) {
    const std::wstring_view all(units, capacity);
    return all.substr(0, all.find(L'\0'));
}

// The snapshot's answer: true for the game, false for another name, a missing
// process or a failed snapshot alike (the caller then asks the process itself).
bool snapshot_says_game(win32::DWORD pid) {
    const Handle snapshot(win32::CreateToolhelp32Snapshot(win32::th32cs_snapprocess, 0));
    if (!snapshot) return false;
    win32::PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (win32::BOOL more = win32::Process32FirstW(snapshot.get(), &entry); more;
         more = win32::Process32NextW(snapshot.get(), &entry)) {
        if (entry.th32ProcessID == pid) {
            return is_game_name(until_nul(entry.szExeFile, win32::max_path));
        }
    }
    return false;
}

bool module_says_game(win32::DWORD pid) {
    const Handle process(win32::OpenProcess(win32::process_query_limited_information, 0, pid));
    if (!process) return false;
    wchar_t name[win32::max_path];
    const win32::DWORD length =
        win32::GetModuleBaseNameW(process.get(), nullptr, name, win32::max_path);
    if (length == 0) return false;
    return is_game_name(std::wstring_view(name, std::min<win32::DWORD>(length, win32::max_path)));
}

class WindowsGameCheck final : public helper::GameCheck {
  public:
    bool game_in_front() override {
        const win32::HWND window = win32::GetForegroundWindow();
        if (!window) return false;
        win32::DWORD pid = 0;
        win32::GetWindowThreadProcessId(window, &pid);
        if (pid == 0) return false;
        return snapshot_says_game(pid) || module_says_game(pid);
    }
};

}  // namespace

std::unique_ptr<helper::GameCheck> make_game_check() {
    return std::make_unique<WindowsGameCheck>();
}

}  // namespace pellora::platform
