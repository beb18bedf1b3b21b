#pragma once
// Reading a file of the settings folder, where anything may have been put under a
// known name: only a regular file, never through a link at that name, never past
// the size it may have. The platform does the reading (platform/files.hpp); code
// that may not name the platform is handed a BoundedReader.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "base/result.hpp"

namespace pellora {

// The whole file; a link, a folder, a device, a pipe or a file over `max_size`
// bytes fails with a text that says which.
using BoundedReader =
    std::function<Result<std::string>(const std::filesystem::path& file, std::uint64_t max_size)>;

}  // namespace pellora
