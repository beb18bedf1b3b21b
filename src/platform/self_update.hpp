#pragma once
// Putting a verified update in place of the running executable, and starting
// it again once the shell has ended.
#include <filesystem>
#include <optional>
#include <string>

namespace pellora::platform {

// Writes `package` to a temporary name beside `target`, makes it executable
// and renames it over `target` in one step; `target` is untouched on failure.
std::optional<std::string> replace_executable(const std::filesystem::path& target,
                                              const std::string& package);

// The running executable's path (taken once, before anything replaces it).
std::optional<std::filesystem::path> running_executable();

// When the process exits normally (after the shell's loop has ended), it
// executes `executable` with the arguments it was started with instead.
void restart_on_exit(const std::filesystem::path& executable);

}  // namespace pellora::platform
