#include "platform/process.hpp"
#include "platform/self_update.hpp"
#include "platform/windows/command_line_quote.hpp"
#include "platform/windows/installer_command.hpp"
#include "platform/windows/win32_util.hpp"

namespace pellora::platform {
namespace {

using windows::error_text;
using windows::Handle;

// A folder path from one of the "fill this buffer" calls, with a trailing separator.
template <typename Fill>
std::optional<std::wstring> folder_from(Fill fill) {
    std::wstring buffer(MAX_PATH + 1, L'\0');
    const auto length = fill(buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0 || length >= buffer.size()) return std::nullopt;
    buffer.resize(length);
    if (buffer.back() != L'\\') buffer += L'\\';
    return buffer;
}

// A file of our own making: created new, so nothing already there is reused.
Result<std::wstring> write_package(const std::string& package) {
    const auto temp =
        folder_from([](WCHAR* buffer, DWORD size) { return GetTempPathW(size, buffer); });
    if (!temp) return fail("no temporary folder: " + error_text(GetLastError()));
    const std::wstring stem = *temp + L"pellora-update-" + std::to_wstring(GetCurrentProcessId());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring path = stem + L"-" + std::to_wstring(attempt) + L".msi";
        Handle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) {
            const auto code = GetLastError();
            if (code == ERROR_FILE_EXISTS) continue;
            return fail("creating the installer file: " + error_text(code));
        }
        if (const auto written = windows::write_and_flush(file.get(), package); !written) {
            file.reset();
            DeleteFileW(path.c_str());
            return fail("writing the installer file: " + written.error());
        }
        return path;
    }
    return fail("creating the installer file: every name is taken");
}

}  // namespace

Result<> start_passive_installer(const std::string& verified_package) {
    // The system's own msiexec by full path, never one found on a search path.
    const auto system =
        folder_from([](WCHAR* buffer, DWORD size) { return GetSystemDirectoryW(buffer, size); });
    if (!system) return fail("no system folder: " + error_text(GetLastError()));
    const std::wstring msiexec = *system + L"msiexec.exe";

    const auto package = write_package(verified_package);
    if (!package) return fail(package.error());
    const auto remove_package = [&] { DeleteFileW(package->c_str()); };

    const auto msiexec_utf8 = windows::to_utf8(msiexec, windows::InvalidUtf16::reject);
    const auto package_utf8 = windows::to_utf8(*package, windows::InvalidUtf16::reject);
    if (!msiexec_utf8 || !package_utf8) {
        remove_package();
        return fail("the installer's path cannot be passed on a command line");
    }
    const auto line_utf8 = windows::make_command_line(
        *msiexec_utf8, windows::passive_install_arguments(*package_utf8));
    auto line = line_utf8 ? windows::to_wide(*line_utf8) : std::nullopt;
    if (!line) {
        remove_package();
        return fail("the installer's path cannot be passed on a command line");
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(msiexec.c_str(), line->data(), nullptr, nullptr, 0, 0, nullptr, nullptr,
                        &startup, &info)) {
        const auto code = GetLastError();
        remove_package();
        return fail("starting msiexec: " + error_text(code));
    }
    // The installer runs on by itself; its handles are not needed here.
    Handle process(info.hProcess);
    Handle thread(info.hThread);
    return {};
}

Result<> install_update(const std::string& verified_package) {
    return start_passive_installer(verified_package);
}

// The installer replaces this version's files and starts nothing: the shell
// only has to get out of its way.
void hand_over_to_update(const std::function<void()>& exit_shell) {
    exit_shell();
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
