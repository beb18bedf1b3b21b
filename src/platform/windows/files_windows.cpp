#include <array>
#include <atomic>
#include <string>

#include "platform/files.hpp"
#include "platform/windows/win32_util.hpp"

namespace pellora::platform {
namespace {

using windows::error_text;
using windows::Handle;

// A name no other write of this process uses at the same time.
std::wstring unique_temporary_name(const std::filesystem::path& target, const std::string& prefix) {
    static std::atomic<unsigned> counter{0};
    const std::wstring start = prefix.empty() ? L"." + target.filename().wstring()
                                              : std::filesystem::path(prefix).wstring();
    return start + L"." + std::to_wstring(GetCurrentProcessId()) + L"." +
           std::to_wstring(counter++) + L".tmp";
}

struct Temporary {
    Handle file;
    std::filesystem::path path;
};

// Always a new file: a name that exists, as a link or anything else, is passed over.
// FILE_FLAG_OPEN_REPARSE_POINT keeps CREATE_NEW from creating a link's target.
Result<Temporary> create_temporary(const std::filesystem::path& target, const std::string& prefix,
                                   std::filesystem::path& tried) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        tried = target.parent_path() / unique_temporary_name(target, prefix);
        Handle file(CreateFileW(tried.wstring().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (file) return Temporary{std::move(file), tried};
        const DWORD code = GetLastError();
        if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS)
            return fail(error_text(code));
    }
    return fail("every temporary name is taken");
}

}  // namespace

std::optional<DurableWriteFailure> write_file_durably(const std::filesystem::path& target,
                                                      std::string_view bytes,
                                                      const DurableWriteOptions& options) {
    using Stage = DurableWriteFailure::Stage;
    // Windows has no executable bit: options.executable needs nothing here.
    std::filesystem::path tried;
    auto created = create_temporary(target, options.temporary_prefix, tried);
    if (!created) return DurableWriteFailure{Stage::create, tried, created.error()};
    const std::wstring temp_name = created->path.wstring();
    if (auto written = windows::write_and_flush(created->file.get(), bytes); !written) {
        created->file.reset();
        DeleteFileW(temp_name.c_str());
        return DurableWriteFailure{Stage::write, created->path, std::move(written).error()};
    }
    created->file.reset();
    // Write-through: the call returns only once the rename is on the disk.
    if (!MoveFileExW(temp_name.c_str(), target.wstring().c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const auto error = error_text(GetLastError());
        DeleteFileW(temp_name.c_str());
        return DurableWriteFailure{Stage::rename, created->path, error};
    }
    return std::nullopt;
}

Result<std::string> read_regular_file(const std::filesystem::path& file, std::uint64_t max_size) {
    // Sharing delete, so that a durable write can still rename over the file.
    Handle handle(CreateFileW(file.wstring().c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle) return fail(error_text(GetLastError()));
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(handle.get()) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(handle.get(), &info)) {
        return fail("not a regular file");
    }
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return fail("a symbolic link");
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return fail("not a regular file");
    const std::uint64_t size = (std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (size > max_size) return file_too_large(max_size);
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(size));
    std::array<char, 64 * 1024> buffer;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(handle.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got,
                      nullptr)) {
            return fail(error_text(GetLastError()));
        }
        if (got == 0) return bytes;
        if (got > max_size - bytes.size()) return file_too_large(max_size);
        bytes.append(buffer.data(), got);
    }
}

}  // namespace pellora::platform
