#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace pellora::platform {

// Full path of the running executable, or the reason it cannot be found.
std::optional<std::filesystem::path> current_executable(std::string& error);

}  // namespace pellora::platform
