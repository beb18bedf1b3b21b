#pragma once
// flea.json: loaded once at start-up, written by every accepted change.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/bounded_read.hpp"
#include "base/result.hpp"
#include "wire/settings.hpp"

namespace pellora::flea_host {

inline constexpr std::string_view settings_file_name = "flea.json";
// The file is some two hundred bytes; anything much larger is not ours.
inline constexpr std::uint64_t settings_max_bytes = 64 * 1024;

struct SettingsFiles {
    // The configuration directory, or nothing when it is unknown.
    std::function<std::optional<std::filesystem::path>()> config_dir;
    // Replaces a file whole; a failure carries the system's error text.
    std::function<Result<>(const std::filesystem::path&, std::string_view)> replace_file;
    // Reads a file whole, when it is a plain one of at most the given size.
    BoundedReader read_file;
};

std::optional<std::filesystem::path> flea_settings_path(const SettingsFiles& files);

// Never fails: a missing, unreadable or invalid file gives the default record, and
// so does anything that is not a regular file of at most settings_max_bytes.
wire::FleaSettings load_flea_settings(const SettingsFiles& files);

// On failure the previous file stays as it was.
Result<> save_flea_settings(const SettingsFiles& files, const wire::FleaSettings& settings);

}  // namespace pellora::flea_host
