#pragma once
// Putting a verified update in place of the running version and handing over
// to it. Linux: the package is the new executable; Windows: an installer package.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace pellora::platform {

// The running executable's path (taken once, before anything replaces it).
std::optional<std::filesystem::path> running_executable();

// Installs a package whose signature holds: on Linux it replaces the running
// executable in one rename, on Windows the system's msiexec installs it in
// passive mode. Nothing on success, else why not (nothing was changed).
std::optional<std::string> install_update(const std::string& verified_package);

// After a successful install: ends the shell through `exit_shell`; on Linux the
// new executable is then started in place with the same arguments.
void hand_over_to_update(const std::function<void()>& exit_shell);

// Linux: writes `package` to a temporary name beside `target`, makes it
// executable and renames it over `target` in one step; `target` is untouched
// on failure.
std::optional<std::string> replace_executable(const std::filesystem::path& target,
                                              const std::string& package);

// Linux: when the process exits normally (after the shell's loop has ended),
// it executes `executable` with the arguments it was started with instead.
void restart_on_exit(const std::filesystem::path& executable);

// Windows: writes `verified_package` to a new file in the user's temporary
// folder and starts the system's msiexec on it in passive mode. Nothing, once
// the installer is running; otherwise why not, with the file removed again.
std::optional<std::string> start_passive_installer(const std::string& verified_package);

}  // namespace pellora::platform
