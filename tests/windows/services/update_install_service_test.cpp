// The update at start-up on Windows, as the shell runs it: the manifest and the package
// from the dev service over WinHTTP, the prompt answered on the real message box, the
// package's minisign signature checked against the key in the configuration, and the
// system's msiexec installing it in passive mode into the user's profile.
//
// Environment (tests/wine/services_test.sh): PELLORA_DEV_ORIGIN, a dev service whose
// pages folder holds the package and which serves PELLORA_MANIFEST as its update
// manifest; PELLORA_PACKAGE, that package (Pellora.msi of version PELLORA_UPDATE_VERSION);
// PELLORA_KEYS, a folder with trusted.pub and other.pub, made by minisign for this run;
// PELLORA_SIGNATURES, a folder with the package signed by either key (trusted.minisig,
// other.minisig) and another package signed by the trusted key (for_other_bytes.minisig);
// PELLORA_BUILT_EXE, the pellora.exe inside the package.
//
// What Wine cannot show: whether Windows asks for elevation (Wine has no UAC); msiexec
// replacing a pellora.exe that is still running (Wine does not lock running executables);
// what a user sees of the passive installer's progress window.
//
// The tests run in the order written: the refusals first, while nothing is installed.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/config.hpp"
#include "app/updater/platform_updater.hpp"
#include "ext/minisign.hpp"
#include "platform/self_update.hpp"
#include "platform/windows/win32_util.hpp"
#include "service_support.hpp"
#include "support/fake_shell.hpp"
#include "support/files.hpp"

namespace pellora::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::bytes_of;
using test::read_file;
using test::service_env;

class ExitRecordingShell : public test::FakeShell {
  public:
    void exit() override { ++exits; }
    std::atomic<int> exits{0};
};

// The key id that minisign writes at the end of a public key's comment line, as
// the updater shows it: all 16 digits (the comment drops leading zeros).
std::string key_id(const std::string& public_key_file) {
    const std::string first = public_key_file.substr(0, public_key_file.find('\n'));
    const std::string id = first.substr(first.find_last_of(' ') + 1);
    return std::string(16 - std::min<std::size_t>(id.size(), 16), '0') + id;
}

std::wstring wide(const std::string& ascii) {
    return {ascii.begin(), ascii.end()};
}

// Waits for a "Pellora update" message box, returns its text and clicks `button`
// (IDYES on the question, IDOK on a failure).
std::wstring press_on_update_box(int button) {
    HWND box = nullptr;
    const bool shown = test::eventually(
        [&] {
            box = FindWindowW(L"#32770", L"Pellora update");
            return box && IsWindowVisible(box);
        },
        120s);
    if (!shown) return L"(no message box)";
    std::wstring text(1024, L'\0');
    // 0xFFFF: the message box's text control.
    text.resize(GetDlgItemTextW(box, 0xFFFF, text.data(), static_cast<int>(text.size())));
    const HWND pressed = GetDlgItem(box, button);
    if (!pressed) return L"(no such button) " + text;
    // Posted, so the click is handled on the box's own thread; the next box is
    // looked for only once this one is gone.
    PostMessageW(pressed, BM_CLICK, 0, 0);
    if (!test::eventually([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 60s))
        return L"(still open) " + text;
    return text;
}

std::wstring answer_yes() {
    return press_on_update_box(IDYES);
}

class UpdateInstallService : public ::testing::Test {
  protected:
    // Offers the package, signed by `signature_file` (minisign text), as the next version.
    void publish(const std::string& signature_file) {
        std::ofstream(manifest, std::ios::binary | std::ios::trunc)
            << R"({"version":")" << version
            << R"(","notes":"","pub_date":"2026-12-01T00:00:00Z","platforms":{"windows-x86_64":)"
            << R"({"url":")" << dev_origin << "/" << package.filename().string()
            << R"(","signature":")" << ext::base64_encode(bytes_of(signature_file)) << R"("}}})";
    }

    // The start-up update with this run's key in the configuration, the prompt answered
    // Yes; returns what went to standard error once `done` holds.
    template <typename Done>
    std::string start_and_answer(Done done) {
        AppConfig config = build_app_config();
        config.updater.endpoint = dev_origin + "/updater/latest.json";
        config.updater.public_key_base64 = ext::base64_encode(bytes_of(trusted_key));
        const test::CapturedStderr err;
        std::thread([settings = config.updater, version = config.version] {
            updater::run_startup_update(shell(), settings, version);
        }).detach();
        EXPECT_EQ(answer_yes(), L"Pellora " + wide(version) +
                                    L" is available.\n\nInstall it now? The app will restart.");
        EXPECT_TRUE(test::eventually([&] { return done(err.text()); }, 180s))
            << "standard error: " << err.text();
        return err.text();
    }

    // The update's thread outlives a test: the shell it uses outlives them all.
    static ExitRecordingShell& shell() {
        static ExitRecordingShell instance;
        return instance;
    }

    // Installer packages written to the user's temporary folder.
    std::vector<std::string> packages_in_temp() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(temp)) {
            const auto name = entry.path().filename().string();
            if (name.starts_with("pellora-update-")) names.push_back(name);
        }
        return names;
    }

    const std::string dev_origin = service_env("PELLORA_DEV_ORIGIN");
    const fs::path manifest = service_env("PELLORA_MANIFEST");
    const fs::path package = service_env("PELLORA_PACKAGE");
    const std::string version = service_env("PELLORA_UPDATE_VERSION");
    const fs::path keys = service_env("PELLORA_KEYS");
    const fs::path signatures = service_env("PELLORA_SIGNATURES");
    const std::string built_exe = read_file(service_env("PELLORA_BUILT_EXE"));
    const std::string trusted_key = read_file(keys / "trusted.pub");
    // The per-user folder of packaging/pellora.wxs.
    const fs::path install_dir = fs::path(service_env("LOCALAPPDATA")) / "Programs" / "Pellora";
    const fs::path temp = service_env("TEMP");
};

TEST_F(UpdateInstallService, APackageWithoutTheTrustedSignatureIsRefusedAndNothingInstalled) {
    ASSERT_FALSE(fs::exists(install_dir)) << install_dir << " exists before any update";
    const std::string trusted = read_file(signatures / "trusted.minisig");
    ASSERT_FALSE(trusted.empty());
    // The first two of the four lines.
    const std::string cut = trusted.substr(0, trusted.find('\n', trusted.find('\n') + 1) + 1);
    const struct {
        std::string name;
        std::string signature_file;
        std::string error;
    } cases[] = {
        {"by another key", read_file(signatures / "other.minisig"),
         "signed with another key (key id " + key_id(read_file(keys / "other.pub")) +
             ", expected " + key_id(trusted_key) + ")"},
        {"for other bytes", read_file(signatures / "for_other_bytes.minisig"),
         "signature verification failed"},
        {"cut short", cut, "malformed signature file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        publish(c.signature_file);
        const std::string err =
            start_and_answer([](const std::string& text) { return text.ends_with('\n'); });
        EXPECT_EQ(err, "updater: install failed: signature: " + c.error + "\n");
        // Told to the user too, in a message box the flow waits for.
        EXPECT_EQ(press_on_update_box(IDOK),
                  L"Pellora " + wide(version) + L" could not be installed:\n\nsignature: " +
                      wide(c.error) + L"\n\nThis version keeps running.");
        EXPECT_EQ(shell().exits.load(), 0);
        EXPECT_FALSE(fs::exists(install_dir));
        EXPECT_EQ(packages_in_temp(), std::vector<std::string>{});
    }
}

TEST_F(UpdateInstallService, TheSignedPackageIsInstalledByMsiexecAndTheShellEnds) {
    ASSERT_FALSE(fs::exists(install_dir)) << install_dir << " exists before the update";
    publish(read_file(signatures / "trusted.minisig"));
    const int exits_before = shell().exits;
    const std::string err =
        start_and_answer([&](const std::string&) { return shell().exits > exits_before; });
    EXPECT_EQ(err, "");
    EXPECT_EQ(shell().exits.load(), exits_before + 1);
    // The shell has let go; msiexec goes on by itself.
    EXPECT_TRUE(
        test::eventually([&] { return read_file(install_dir / "pellora.exe") == built_exe; }, 240s))
        << "no pellora.exe from the package in " << install_dir;
    // The package msiexec got stays until msiexec has let go of it (it inherited the
    // handle that keeps it unchanged; see tests/windows/update_package_test.cpp);
    // a later start then removes it.
    const auto written = packages_in_temp();
    ASSERT_EQ(written.size(), 1u);
    const fs::path held = temp / written[0];
    EXPECT_EQ(read_file(held), read_file(package));
    EXPECT_TRUE(test::eventually(
        [&] {
            platform::remove_stale_update_packages();
            return !fs::exists(held);
        },
        240s))
        << held << " is still there";
}

}  // namespace
}  // namespace pellora::app
