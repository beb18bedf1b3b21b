#include "platform/windows/update_package_windows.hpp"

#include <array>
#include <cstdint>

#include "platform/windows/command_line_quote.hpp"
#include "platform/windows/win32_util.hpp"

namespace pellora::platform::windows {
namespace {

// Shared for reading only: while it is open nobody can write, replace or delete
// the file. No link at `path` is followed.
Handle open_shared_for_reading(const std::wstring& path, DWORD access, DWORD disposition) {
    return Handle(CreateFileW(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

class WindowsPackageFile final : public PackageFile {
  public:
    WindowsPackageFile(Handle file, std::wstring path)
        : file_(std::move(file)), path_(std::move(path)) {}
    ~WindowsPackageFile() override {
        file_.reset();
        if (!handed_over_) DeleteFileW(path_.c_str());
    }

    Result<> append(std::string_view bytes) override {
        if (sealed_) return fail("the package is sealed");
        if (auto written = write_all(file_.get(), bytes); !written)
            return fail("writing the installer file: " + written.error());
        return {};
    }

    // msiexec opens a package only while no handle may write to it, ours
    // included: the writing handle makes way for a reading one. Opening that one
    // shared for reading only fails while anyone else can still write, and what
    // happened in between is seen by the signature check, which reads through it.
    Result<> seal() override {
        if (sealed_) return {};
        if (!FlushFileBuffers(file_.get()))
            return fail("writing the installer file: " + error_text(GetLastError()));
        file_.reset();
        file_ = open_shared_for_reading(path_, GENERIC_READ, OPEN_EXISTING);
        if (!file_) return fail("opening the installer file: " + error_text(GetLastError()));
        if (GetFileType(file_.get()) != FILE_TYPE_DISK)
            return fail("the installer file was replaced by another program");
        sealed_ = true;
        return {};
    }

    Result<> read(const std::function<void(std::span<const std::uint8_t>)>& piece) override {
        if (!sealed_) return fail("the package is not sealed");
        LARGE_INTEGER start{};
        if (!SetFilePointerEx(file_.get(), start, nullptr, FILE_BEGIN))
            return fail("reading the installer file: " + error_text(GetLastError()));
        std::array<std::uint8_t, 64 * 1024> buffer;
        for (;;) {
            DWORD got = 0;
            if (!ReadFile(file_.get(), buffer.data(), DWORD(buffer.size()), &got, nullptr))
                return fail("reading the installer file: " + error_text(GetLastError()));
            if (got == 0) return {};
            piece({buffer.data(), got});
        }
    }

    HANDLE sealed_handle() const { return sealed_ ? file_.get() : nullptr; }
    const std::wstring& path() const { return path_; }
    void hand_over() { handed_over_ = true; }

  private:
    Handle file_;
    std::wstring path_;
    bool sealed_ = false;
    bool handed_over_ = false;
};

}  // namespace

Result<std::unique_ptr<PackageFile>> create_package_file_in(const std::filesystem::path& folder) {
    const std::wstring stem = (folder / package_name_prefix).wstring() +
                              std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(GetTickCount64());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring path = stem + L"-" + std::to_wstring(attempt) + L".msi";
        Handle file = open_shared_for_reading(path, GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
        if (file)
            return std::unique_ptr<PackageFile>(
                std::make_unique<WindowsPackageFile>(std::move(file), std::move(path)));
        if (const auto code = GetLastError(); code != ERROR_FILE_EXISTS)
            return fail("creating the installer file: " + error_text(code));
    }
    return fail("creating the installer file: every name is taken");
}

Result<ChildHandles> start_holding_package(
    const std::wstring& program,
    const std::function<std::vector<std::string>(const std::string& path)>& arguments_for,
    PackageFile& package) {
    auto* own = dynamic_cast<WindowsPackageFile*>(&package);
    if (!own || !own->sealed_handle()) return fail("the installer file is not sealed");
    const auto program_utf8 = to_utf8(program, InvalidUtf16::reject);
    const auto path_utf8 = to_utf8(own->path(), InvalidUtf16::reject);
    const auto line_utf8 = program_utf8 && path_utf8
                               ? make_command_line(*program_utf8, arguments_for(*path_utf8))
                               : std::nullopt;
    auto line = line_utf8 ? to_wide(*line_utf8) : std::nullopt;
    if (!line) return fail("the installer's path cannot be passed on a command line");

    // An inheritable copy for the child alone: the package stays as it was
    // verified for as long as the installer runs, even once the shell has ended.
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), own->sealed_handle(), GetCurrentProcess(), &copy, 0,
                         TRUE, DUPLICATE_SAME_ACCESS))
        return fail("handing the installer file over: " + error_text(GetLastError()));
    const Handle inheritable(copy);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    const HANDLE inherited[] = {inheritable.get()};
    auto started = start_child_process(program, std::move(*line), 0, startup, inherited);
    if (!started) return fail("starting the installer: " + started.error());
    own->hand_over();
    return started;
}

void remove_unheld_packages(const std::filesystem::path& folder) {
    WIN32_FIND_DATAW found{};
    const std::wstring pattern = (folder / package_name_prefix).wstring() + L"*.msi";
    const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        // Refused while an installer (or a download) still has it open.
        DeleteFileW((folder / found.cFileName).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

}  // namespace pellora::platform::windows
