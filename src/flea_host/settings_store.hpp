#pragma once
// flea.json: loaded once at start-up, written by every accepted change.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "wire/settings.hpp"

namespace pellora::flea {

inline constexpr std::string_view settings_file_name = "flea.json";

struct SettingsFiles {
    // The configuration directory, or nothing when it is unknown.
    std::function<std::optional<std::filesystem::path>()> config_dir;
    // Replaces a file whole; a failure carries the system's error text.
    std::function<Result<>(const std::filesystem::path&, std::string_view)> replace_file;
};

std::optional<std::filesystem::path> flea_settings_path(const SettingsFiles& files);

// Never fails: a missing, unreadable or invalid file gives the default record.
FleaSettings load_flea_settings(const SettingsFiles& files);

// On failure the previous file stays as it was.
Result<> save_flea_settings(const SettingsFiles& files, const FleaSettings& settings);

}  // namespace pellora::flea
