#pragma once
// Putting a verified update in place of the running version and handing over
// to it. Linux: the package is the new executable; Windows: an installer package.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "base/result.hpp"

namespace pellora::platform {

// The running executable's path (taken once, before anything replaces it).
std::optional<std::filesystem::path> running_executable();

// Installs a package whose signature holds: on Linux it replaces the running
// executable in one rename, on Windows the system's msiexec installs it in
// passive mode. A failure changed nothing.
Result<> install_update(const std::string& verified_package);

// After a successful install: ends the shell through `exit_shell`; on Linux the
// new executable is then started in place with the same arguments.
void hand_over_to_update(const std::function<void()>& exit_shell);

// Linux: writes `package` to a temporary name beside `target`, makes it
// executable and renames it over `target` in one step; `target` is untouched
// on failure.
Result<> replace_executable(const std::filesystem::path& target, const std::string& package);

// Linux: when the process exits normally (after the shell's loop has ended),
// it executes `executable` with the arguments it was started with instead.
void restart_on_exit(const std::filesystem::path& executable);

// Windows: writes `verified_package` to a new file in the user's temporary
// folder and starts the system's msiexec on it in passive mode. Succeeds once
// the installer is running; a failure removes the file again.
Result<> start_passive_installer(const std::string& verified_package);

}  // namespace pellora::platform
