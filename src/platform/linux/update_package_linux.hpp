#pragma once
// The update on Linux: the package is the new executable, streamed into a file
// beside the one it replaces and put in its place by one rename; the app then
// starts again in place.
#include <filesystem>
#include <memory>

#include "platform/self_update.hpp"

namespace pellora::platform::linux {

// A package file in `folder`, which must be the folder of the executable it is to replace.
Result<std::unique_ptr<PackageFile>> create_package_file_in(const std::filesystem::path& folder);

// Puts the sealed `package` (made by create_package_file_in the target's folder)
// in place of `target` in one rename, executable; `target` is untouched on failure.
Result<> replace_executable(const std::filesystem::path& target, PackageFile& package);

// The check of can_install_update for `executable`.
Result<> can_replace_executable(const std::filesystem::path& executable);

// When the process exits normally (after the shell's loop has ended), it
// executes `executable` with the arguments it was started with instead.
void restart_on_exit(const std::filesystem::path& executable);

}  // namespace pellora::platform::linux
