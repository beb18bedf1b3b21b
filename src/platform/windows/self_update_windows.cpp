#include <array>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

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

struct PackageFile {
    Handle file;
    std::wstring path;
};

// Whether `file` holds exactly `bytes`, read from its start.
bool holds(HANDLE file, std::string_view bytes) {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size) || std::uint64_t(size.QuadPart) != bytes.size()) return false;
    std::array<char, 64 * 1024> buffer;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr))
            return false;
        if (got == 0) return bytes.empty();
        if (got > bytes.size() || bytes.substr(0, got) != std::string_view(buffer.data(), got))
            return false;
        bytes.remove_prefix(got);
    }
}

// A file opened to be shared for reading only: while its handle is open nobody can
// write, replace or delete it. No link at `path` is followed.
Handle open_shared_for_reading(const std::wstring& path, DWORD access, DWORD disposition) {
    return Handle(CreateFileW(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

// Written through a new file of our own, then opened again for reading only and
// checked: msiexec opens a package only while no handle may write to it, ours
// included, and between the two opens another program could have changed it.
Result<PackageFile> write_package(const std::string& package) {
    const auto temp =
        folder_from([](WCHAR* buffer, DWORD size) { return GetTempPathW(size, buffer); });
    if (!temp) return fail("no temporary folder: " + error_text(GetLastError()));
    const std::wstring stem = *temp + L"pellora-update-" + std::to_wstring(GetCurrentProcessId());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring path = stem + L"-" + std::to_wstring(attempt) + L".msi";
        Handle file = open_shared_for_reading(path, GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
        if (!file) {
            const auto code = GetLastError();
            if (code == ERROR_FILE_EXISTS) continue;
            return fail("creating the installer file: " + error_text(code));
        }
        const auto failed = [&](std::string text) -> Result<PackageFile> {
            file.reset();
            DeleteFileW(path.c_str());
            return fail(std::move(text));
        };
        if (const auto written = windows::write_and_flush(file.get(), package); !written) {
            return failed("writing the installer file: " + written.error());
        }
        file.reset();
        file = open_shared_for_reading(path, GENERIC_READ, OPEN_EXISTING);
        if (!file) return failed("opening the installer file: " + error_text(GetLastError()));
        if (GetFileType(file.get()) != FILE_TYPE_DISK || !holds(file.get(), package)) {
            return failed("the installer file was changed by another program");
        }
        return PackageFile{std::move(file), std::move(path)};
    }
    return fail("creating the installer file: every name is taken");
}

// The package stays as written while this process lives: its handle closes only with it.
void keep_until_exit(Handle file) {
    static std::mutex mutex;
    static std::vector<Handle> kept;
    const std::lock_guard lock(mutex);
    kept.push_back(std::move(file));
}

}  // namespace

Result<> start_passive_installer(const std::string& verified_package) {
    // The system's own msiexec by full path, never one found on a search path.
    const auto system =
        folder_from([](WCHAR* buffer, DWORD size) { return GetSystemDirectoryW(buffer, size); });
    if (!system) return fail("no system folder: " + error_text(GetLastError()));
    const std::wstring msiexec = *system + L"msiexec.exe";

    auto package = write_package(verified_package);
    if (!package) return fail(package.error());
    const auto remove_package = [&] {
        package->file.reset();
        DeleteFileW(package->path.c_str());
    };

    const auto msiexec_utf8 = windows::to_utf8(msiexec, windows::InvalidUtf16::reject);
    const auto package_utf8 = windows::to_utf8(package->path, windows::InvalidUtf16::reject);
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
    keep_until_exit(std::move(package->file));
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
