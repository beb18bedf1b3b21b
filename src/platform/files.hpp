#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pellora::platform {

// Replaces `path` with `bytes` so that a crash or a failed write never leaves a
// damaged file: a temporary file in the same folder is written, flushed to disk
// and renamed over `path`. Returns the system's error text on failure, leaving
// the old file as it was.
std::optional<std::string> replace_file_durably(const std::filesystem::path& path,
                                                std::string_view bytes);

}  // namespace pellora::platform
