#include <windows.h>

#include <knownfolders.h>

#include "platform/config_dir.hpp"
#include "platform/windows/win32_util.hpp"

namespace pellora::platform {

std::optional<std::filesystem::path> config_dir(std::string_view identifier) {
    auto roaming = windows::known_folder(FOLDERID_RoamingAppData);
    if (!roaming) return std::nullopt;
    return *roaming / std::string(identifier);
}

}  // namespace pellora::platform
