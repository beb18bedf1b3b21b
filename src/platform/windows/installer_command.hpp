#pragma once
// The msiexec arguments for an unattended update. Pure, so it is tested on
// every build.
#include <string>
#include <vector>

namespace pellora::platform::windows {

// Install `package` with a progress bar and no questions; the installer never
// reboots the machine on its own, and starts the new version when it is done
// (the package's own step, asked for by this property).
inline std::vector<std::string> passive_install_arguments(const std::string& package) {
    return {"/i", package, "/passive", "/norestart", "PELLORA_START_AFTER_INSTALL=1"};
}

}  // namespace pellora::platform::windows
