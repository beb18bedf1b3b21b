#pragma once
// Windows: a verified update package is a Windows Installer package, handed to
// the system's installer in passive mode (progress only, no questions).
#include <optional>
#include <string>

namespace pellora::platform {

// Writes `verified_package` to a new file in the user's temporary folder and
// starts the system's msiexec on it in passive mode. Nothing, once the
// installer is running (the caller then ends this process so the installer
// can replace its files); otherwise why not, with the file removed again.
std::optional<std::string> start_passive_installer(const std::string& verified_package);

}  // namespace pellora::platform
