#pragma once
// The update package on Windows: a new .msi in the user's temporary folder that,
// once sealed, only handles shared for reading only can open, and the installer
// that is started with that handle, so that the package stays unchanged for as
// long as the installer runs, whatever becomes of the shell.
#include <windows.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/self_update.hpp"
#include "platform/windows/child_process_windows.hpp"

namespace pellora::platform::windows {

// How the packages are named in the temporary folder; the next start removes the
// ones no installer holds any more.
inline constexpr std::wstring_view package_name_prefix = L"pellora-update-";

// A new package file in `folder`.
Result<std::unique_ptr<PackageFile>> create_package_file_in(const std::filesystem::path& folder);

// Starts `program` (by full path) with the arguments `arguments_for` gives for the
// sealed `package`'s path, letting it inherit the package's read-only handle and
// nothing else. From then on the package is no longer removed with its PackageFile.
Result<ChildHandles> start_holding_package(
    const std::wstring& program,
    const std::function<std::vector<std::string>(const std::string& path)>& arguments_for,
    PackageFile& package);

// Removes every package in `folder` that no handle holds any more.
void remove_unheld_packages(const std::filesystem::path& folder);

}  // namespace pellora::platform::windows
