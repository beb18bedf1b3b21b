#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <memory>

#include "platform/config_dir.hpp"

namespace pellora::platform {
namespace {

struct CoTaskMemDeleter {
    void operator()(wchar_t* memory) const { CoTaskMemFree(memory); }
};

}  // namespace

std::optional<std::filesystem::path> config_dir(std::string_view identifier) {
    wchar_t* raw = nullptr;
    const HRESULT result =
        SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &raw);
    // The buffer is freed even when the call fails.
    const std::unique_ptr<wchar_t, CoTaskMemDeleter> path(raw);
    if (result < 0 || !path || !*path) return std::nullopt;
    return std::filesystem::path(path.get()) / std::string(identifier);
}

}  // namespace pellora::platform
