// The update package on Windows: written, sealed, handed to the installer with a
// handle that keeps it unchanged for as long as the installer runs, and removed
// at a later start once nothing holds it. The installer here is this test program
// started again, which holds what it inherited until it is told to end.
//
// What only a real Windows PC shows: msiexec itself keeping the inherited handle
// while the Windows Installer service opens the package (under Wine msiexec
// installs in-process), and a user's install folder this user may not write (Wine
// runs here as root over Unix permissions, which such a test cannot take away).
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/process.hpp"
#include "platform/windows/update_package_windows.hpp"
#include "support/files.hpp"
#include "support/scratch_dir.hpp"

namespace pellora::platform::windows {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* release_variable = "PELLORA_PACKAGE_TEST_RELEASE";

// Runs only as the started "installer": holds its inherited handles until the file
// named by the variable exists.
TEST(PackageHolderChild, WaitsUntilReleased) {
    const char* release = std::getenv(release_variable);
    if (!release) GTEST_SKIP() << "runs only as the started installer";
    const auto give_up = std::chrono::steady_clock::now() + 60s;
    while (!fs::exists(release) && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(50ms);
}

// 0 when `path` opens for `access`, else the error.
DWORD open_error(const fs::path& path, DWORD access) {
    const Handle file(CreateFileW(path.c_str(), access,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file ? 0 : GetLastError();
}

std::vector<fs::path> packages_in(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().wstring().starts_with(package_name_prefix))
            found.push_back(entry.path());
    return found;
}

TEST(UpdatePackage, TheInstallerHoldsThePackageWhateverBecomesOfTheShell) {
    const test::ScratchDir scratch("package");
    auto made = create_package_file_in(scratch.path());
    ASSERT_TRUE(made) << made.error();
    ASSERT_TRUE((*made)->append("signed "));
    ASSERT_TRUE((*made)->append("package bytes"));
    // While it is written nobody else may write it; once sealed, nobody at all.
    ASSERT_EQ(packages_in(scratch.path()).size(), 1u);
    const fs::path package = packages_in(scratch.path())[0];
    EXPECT_EQ(open_error(package, GENERIC_WRITE), DWORD(ERROR_SHARING_VIOLATION));
    ASSERT_TRUE((*made)->seal());
    EXPECT_EQ(open_error(package, GENERIC_WRITE), DWORD(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(open_error(package, GENERIC_READ), 0u);

    const auto self = current_executable();
    ASSERT_TRUE(self) << self.error();
    const fs::path release = scratch / "release";
    _putenv_s(release_variable, release.string().c_str());
    std::string given;
    auto installer = start_holding_package(
        self->wstring(),
        [&](const std::string& path) {
            given = path;
            return std::vector<std::string>{"--gtest_filter=PackageHolderChild.*", path};
        },
        **made);
    _putenv_s(release_variable, "");
    ASSERT_TRUE(installer) << installer.error();
    EXPECT_EQ(fs::path(given), package);

    // The shell lets go of its own handle, or ends: the installer's copy still holds.
    made->reset();
    ASSERT_TRUE(fs::exists(package)) << "handed over, so not removed with its owner";
    EXPECT_EQ(open_error(package, GENERIC_WRITE), DWORD(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(open_error(package, DELETE), DWORD(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(MoveFileW(package.c_str(), (package.wstring() + L".moved").c_str()));
    remove_unheld_packages(scratch.path());
    EXPECT_TRUE(fs::exists(package)) << "held by the installer, so not removed";

    // Once the installer has ended, a later start removes it.
    std::ofstream(release) << "done";
    ASSERT_EQ(WaitForSingleObject(installer->process.get(), 60'000), WAIT_OBJECT_0);
    EXPECT_EQ(test::read_file(package), "signed package bytes");
    remove_unheld_packages(scratch.path());
    EXPECT_FALSE(fs::exists(package));
}

TEST(UpdatePackage, ADroppedDownloadIsRemovedAndOnlyUnheldPackagesAreCleared) {
    const test::ScratchDir scratch("package-drop");
    {
        auto made = create_package_file_in(scratch.path());
        ASSERT_TRUE(made) << made.error();
        ASSERT_TRUE((*made)->append("half a package"));
    }
    EXPECT_TRUE(packages_in(scratch.path()).empty()) << "a dropped download leaves nothing";

    // Left over from earlier starts: one nobody holds, one a running installer
    // (here: a handle shared for reading only) still holds, and a file of another name.
    const fs::path old = scratch / "pellora-update-1-2-0.msi";
    const fs::path held = scratch / "pellora-update-3-4-0.msi";
    const fs::path other = scratch / "pellora-notes.msi";
    for (const auto& file : {old, held, other}) std::ofstream(file) << "x";
    const Handle holder(CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(holder);
    remove_unheld_packages(scratch.path());
    EXPECT_FALSE(fs::exists(old));
    EXPECT_TRUE(fs::exists(held));
    EXPECT_TRUE(fs::exists(other));
}

// The check before an update is offered, where Wine can show it: the user's own
// local application data is writable, and the check leaves nothing behind.
TEST(UpdatePackage, TheUsersInstallFolderIsWritable) {
    const auto checked = can_install_update();
    EXPECT_TRUE(checked) << checked.error();
}

}  // namespace
}  // namespace pellora::platform::windows
