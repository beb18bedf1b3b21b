#include "platform/files.hpp"
#include "platform/windows/win32_util.hpp"

namespace pellora::platform {

std::optional<std::string> replace_file_durably(const std::filesystem::path& path,
                                                std::string_view bytes) {
    std::filesystem::path temp = path;
    temp += ".tmp";
    const std::wstring temp_name = temp.wstring();
    {
        windows::Handle file(win32::CreateFileW(temp_name.c_str(), win32::generic_write, 0, nullptr,
                                                win32::create_always, win32::file_attribute_normal,
                                                nullptr));
        if (!file) return windows::error_text(win32::GetLastError());
        if (auto failed = windows::write_and_flush(file.get(), bytes)) {
            file.reset();
            win32::DeleteFileW(temp_name.c_str());
            return failed;
        }
    }
    // Write-through: the call returns only once the rename is on the disk.
    if (!win32::MoveFileExW(temp_name.c_str(), path.wstring().c_str(),
                            win32::movefile_replace_existing | win32::movefile_write_through)) {
        const auto error = windows::error_text(win32::GetLastError());
        win32::DeleteFileW(temp_name.c_str());
        return error;
    }
    return std::nullopt;
}

}  // namespace pellora::platform
