#include "platform/files.hpp"
#include "platform/windows/win32_util.hpp"

namespace pellora::platform {

std::optional<std::string> replace_file_durably(const std::filesystem::path& path,
                                                std::string_view bytes) {
    std::filesystem::path temp = path;
    temp += ".tmp";
    const std::wstring temp_name = temp.wstring();
    {
        windows::Handle file(CreateFileW(temp_name.c_str(), GENERIC_WRITE, 0, nullptr,
                                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return windows::error_text(GetLastError());
        if (auto failed = windows::write_and_flush(file.get(), bytes)) {
            file.reset();
            DeleteFileW(temp_name.c_str());
            return failed;
        }
    }
    // Write-through: the call returns only once the rename is on the disk.
    if (!MoveFileExW(temp_name.c_str(), path.wstring().c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const auto error = windows::error_text(GetLastError());
        DeleteFileW(temp_name.c_str());
        return error;
    }
    return std::nullopt;
}

}  // namespace pellora::platform
