#pragma once
// Putting a verified update in place of the running version and handing over
// to it. Linux: the package is the new executable; Windows: an installer package.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace pellora::platform {

// The running executable's path (taken once, before anything replaces it).
std::optional<std::filesystem::path> running_executable();

// Whether this user could install an update here: Linux, the running executable
// and its folder writable; Windows, the per-user install folder
// (%LOCALAPPDATA%\Programs\Pellora, or the nearest folder above it that exists).
// The failure says why not.
Result<> can_install_update();

// A downloaded update package: written once, piece by piece as it arrives, then
// sealed, after which nobody can change it (on Windows no handle but one shared for
// reading only may be open; on Linux it is a file of this process's own, unnamed
// where the file system allows). Never held in memory whole. Removed when this
// goes, unless it was installed.
class PackageFile {
  public:
    virtual ~PackageFile() = default;
    virtual Result<> append(std::string_view bytes) = 0;
    virtual Result<> seal() = 0;
    // The sealed file from its start, piece by piece.
    virtual Result<> read(const std::function<void(std::span<const std::uint8_t>)>& piece) = 0;
};

// A new package file where installing it is cheapest: Linux, beside the running
// executable (installing is one rename there); Windows, the user's temporary folder.
Result<std::unique_ptr<PackageFile>> create_package_file();

// Installs a sealed package whose signature holds: on Linux it replaces the
// running executable in one rename, on Windows the system's msiexec installs it
// in passive mode. A failure changed nothing.
Result<> install_update(PackageFile& verified_package);

// After a successful install: ends the shell through `exit_shell`; on Linux the
// new executable is then started in place with the same arguments.
void hand_over_to_update(const std::function<void()>& exit_shell);

// Packages of earlier updates that nothing uses any more are removed (Windows:
// the installer's package stays until msiexec has ended, so the next start
// removes it). Nothing to do on Linux.
void remove_stale_update_packages();

}  // namespace pellora::platform
