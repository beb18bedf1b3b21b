#include <cstdlib>

#include "platform/config_dir.hpp"

namespace pellora::platform {

std::optional<std::filesystem::path> config_dir(std::string_view identifier) {
    std::filesystem::path base;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) return std::nullopt;
        base = std::filesystem::path(home) / ".config";
    }
    return base / std::string(identifier);
}

}  // namespace pellora::platform
