#pragma once
// Where this app keeps its per-user settings on this platform.
#include <filesystem>
#include <optional>
#include <string_view>

namespace pellora::platform {

// The per-user configuration directory of this app (it need not exist yet):
// $XDG_CONFIG_HOME (else ~/.config) or the roaming application-data folder,
// joined with the app identifier. Empty when it cannot be determined.
std::optional<std::filesystem::path> config_dir(std::string_view identifier);

}  // namespace pellora::platform
