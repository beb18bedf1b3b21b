#include <memory>

#include "platform/config_dir.hpp"
#include "platform/windows/win32_api.hpp"

namespace pellora::platform {
namespace {

struct CoTaskMemDeleter {
    void operator()(wchar_t* memory) const { win32::CoTaskMemFree(memory); }
};

}  // namespace

std::optional<std::filesystem::path> config_dir(std::string_view identifier) {
    wchar_t* raw = nullptr;
    const win32::HRESULT result = win32::SHGetKnownFolderPath(
        win32::folderid_roaming_app_data, win32::kf_flag_default, nullptr, &raw);
    // The buffer is freed even when the call fails.
    const std::unique_ptr<wchar_t, CoTaskMemDeleter> path(raw);
    if (result < 0 || !path || !*path) return std::nullopt;
    return std::filesystem::path(path.get()) / std::string(identifier);
}

}  // namespace pellora::platform
