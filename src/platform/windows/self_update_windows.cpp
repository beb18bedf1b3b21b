#include <windows.h>

#include <knownfolders.h>

#include <string_view>

#include "platform/process.hpp"
#include "platform/self_update.hpp"
#include "platform/windows/installer_command.hpp"
#include "platform/windows/update_package_windows.hpp"
#include "platform/windows/win32_util.hpp"

namespace pellora::platform {
namespace {

using windows::error_text;
using windows::Handle;

// A folder path from one of the "fill this buffer" calls.
template <typename Fill>
std::optional<std::filesystem::path> folder_from(Fill fill) {
    std::wstring buffer(MAX_PATH + 1, L'\0');
    const auto length = fill(buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0 || length >= buffer.size()) return std::nullopt;
    buffer.resize(length);
    return std::filesystem::path(buffer);
}

std::optional<std::filesystem::path> temporary_folder() {
    return folder_from([](WCHAR* buffer, DWORD size) { return GetTempPathW(size, buffer); });
}

// Whether this user may create files in `folder`: only trying tells, as access
// rules and policies decide it. The probe file goes when its handle closes.
Result<> can_create_files_in(const std::filesystem::path& folder) {
    const auto probe =
        folder / (L"pellora-write-check-" + std::to_wstring(GetCurrentProcessId()) + L".tmp");
    const Handle file(CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (file) return {};
    const auto code = GetLastError();
    const auto text = windows::to_utf8(folder.native(), windows::InvalidUtf16::replace);
    return fail(text.value_or("the install folder") + " is not writable by this user (" +
                error_text(code) + ")");
}

}  // namespace

Result<std::unique_ptr<PackageFile>> create_package_file() {
    const auto temp = temporary_folder();
    if (!temp) return fail("no temporary folder: " + error_text(GetLastError()));
    return windows::create_package_file_in(*temp);
}

// The system's own msiexec by full path, never one found on a search path; the
// package's handle goes with it.
Result<> install_update(PackageFile& verified_package) {
    const auto system =
        folder_from([](WCHAR* buffer, DWORD size) { return GetSystemDirectoryW(buffer, size); });
    if (!system) return fail("no system folder: " + error_text(GetLastError()));
    auto started = windows::start_holding_package(
        (*system / L"msiexec.exe").wstring(), windows::passive_install_arguments, verified_package);
    if (!started) return fail(started.error());
    return {};  // the installer runs on by itself; its handles are not needed here
}

// The installer replaces this version's files and starts nothing: the shell
// only has to get out of its way.
void hand_over_to_update(const std::function<void()>& exit_shell) {
    exit_shell();
}

void remove_stale_update_packages() {
    if (const auto temp = temporary_folder()) windows::remove_unheld_packages(*temp);
}

// The per-user folder of packaging/pellora.wxs, or the nearest one above it that
// exists (the installer makes the rest).
Result<> can_install_update() {
    const auto local = windows::known_folder(FOLDERID_LocalAppData);
    if (!local) return fail("no local application data folder");
    std::filesystem::path folder = *local / L"Programs" / L"Pellora";
    std::error_code error;
    while (!std::filesystem::is_directory(folder, error) && folder != *local)
        folder = folder.parent_path();
    return can_create_files_in(folder);
}

std::optional<std::filesystem::path> running_executable() {
    static const std::optional<std::filesystem::path> path =
        []() -> std::optional<std::filesystem::path> {
        auto found = current_executable();
        if (!found) return std::nullopt;
        return std::move(*found);
    }();
    return path;
}

}  // namespace pellora::platform
