#include <atomic>
#include <string>

#include "platform/files.hpp"
#include "platform/windows/win32_util.hpp"

namespace pellora::platform {
namespace {

// A name no other write of this process uses at the same time.
std::wstring unique_temporary_name(const std::filesystem::path& target) {
    static std::atomic<unsigned> counter{0};
    return L"." + target.filename().wstring() + L"." + std::to_wstring(GetCurrentProcessId()) +
           L"." + std::to_wstring(counter++) + L".tmp";
}

}  // namespace

std::optional<DurableWriteFailure> write_file_durably(const std::filesystem::path& target,
                                                      std::string_view bytes,
                                                      const DurableWriteOptions& options) {
    using Stage = DurableWriteFailure::Stage;
    // Windows has no executable bit: options.executable needs nothing here.
    const std::filesystem::path temp =
        target.parent_path() / (options.temporary_name.empty()
                                    ? std::filesystem::path(unique_temporary_name(target))
                                    : std::filesystem::path(options.temporary_name));
    const std::wstring temp_name = temp.wstring();
    {
        windows::Handle file(CreateFileW(temp_name.c_str(), GENERIC_WRITE, 0, nullptr,
                                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file)
            return DurableWriteFailure{Stage::create, temp, windows::error_text(GetLastError())};
        if (auto written = windows::write_and_flush(file.get(), bytes); !written) {
            file.reset();
            DeleteFileW(temp_name.c_str());
            return DurableWriteFailure{Stage::write, temp, std::move(written).error()};
        }
    }
    // Write-through: the call returns only once the rename is on the disk.
    if (!MoveFileExW(temp_name.c_str(), target.wstring().c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const auto error = windows::error_text(GetLastError());
        DeleteFileW(temp_name.c_str());
        return DurableWriteFailure{Stage::rename, temp, error};
    }
    return std::nullopt;
}

Result<> replace_file_durably(const std::filesystem::path& path, std::string_view bytes) {
    const auto failed = write_file_durably(path, bytes, {path.filename().string() + ".tmp", false});
    if (failed) return fail(failed->error);
    return {};
}

}  // namespace pellora::platform
