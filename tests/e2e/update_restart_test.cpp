// The whole product's update at start-up: a build whose updater trusts a key
// made for this run, the dev service offering a newer version, the prompt
// answered on the test X server, and the process executing what it installed.
#include <gtest/gtest.h>
// After gtest: Xlib's headers define None and Bool as macros.
#include <X11/keysym.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "ext/minisign.hpp"
#include "support/desktop_session.hpp"
#include "support/file_server.hpp"
#include "support/files.hpp"
#include "support/minisign_cli.hpp"
#include "support/scratch_dir.hpp"

namespace pellora::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string base64_of(const std::string& bytes) {
    return ext::base64_encode({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

class UpdateRestart : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(dir_ / "served");
        fs::create_directories(dir_ / "app");
        make_minisign_key(dir_ / "key.pub", dir_ / "key.sec");
        trusted_key_ = base64_of(read_file(dir_ / "key.pub"));
        installed_ = dir_ / "app" / "pellora";
        fs::copy_file(PELLORA_UPDATE_TEST_PRODUCT, installed_);

        // The "new version" says where and as whom it was started, then ends.
        std::ofstream(dir_ / "served" / "pellora")
            << "#!/bin/sh\nprintf '%s\\n' \"$$\" \"$0\" \"$@\" > '" << (dir_ / "restarted").string()
            << "'\n";
        server_ = std::make_unique<FileServer>(dir_ / "served");
        package_url_ = server_->origin() + "/files/pellora";
    }

    // Offers version 0.6.0 with the minisign signature of `signed_file`.
    void offer_update(const fs::path& signed_file) {
        const std::string signature =
            minisign_sign(dir_ / "key.sec", signed_file, "pellora 0.6.0 linux-x86_64");
        std::ofstream(dir_ / "latest.json")
            << R"({"version":"0.6.0","notes":"Test","platforms":{"linux-x86_64":{"url":")"
            << package_url_ << R"(","signature":")" << base64_of(signature) << R"("}}})";
    }

    void start_product() { start_product_with(dir_ / "latest.json"); }

    // Clicks into the prompt and presses Alt+Y, as a person would.
    void answer_yes() {
        XWindow prompt = 0;
        ASSERT_TRUE(DesktopSession::wait_for(
            [&] { return session_->viewable(prompt = session_->window_named("Pellora update")); },
            30s))
            << "no prompt; the shell said: " << session_->shell_errors();
        session_->click(prompt, 10, 10);
        session_->key(XK_Alt_L, true);
        session_->tap(XK_y);
        session_->key(XK_Alt_L, false);
    }

    void start_product_with(const fs::path& manifest, const fs::path& downloads = {}) {
        DesktopSession::Options options;
        options.items = {"Physical Bitcoin"};
        options.product = installed_;
        options.manifest = manifest;
        options.downloads = downloads;
        options.shell_env = {{"PELLORA_TEST_UPDATER_KEY", trusted_key_}};
        session_ = std::make_unique<DesktopSession>(options);
    }

    bool shell_runs_installed_product() const {
        std::error_code ec;
        const auto exe =
            fs::read_symlink("/proc/" + std::to_string(session_->shell_pid()) + "/exe", ec);
        return !ec && exe == installed_;
    }

    const ScratchDir scratch_{"update-e2e"};
    const fs::path dir_ = scratch_.path();
    fs::path installed_;
    std::string trusted_key_;  // what the product's updater trusts: Base64 of a public-key file
    std::string package_url_;
    std::unique_ptr<FileServer> server_;
    std::unique_ptr<DesktopSession> session_;
};

TEST_F(UpdateRestart, YesInstallsTheSignedPackageAndTheProcessBecomesIt) {
    offer_update(dir_ / "served" / "pellora");
    start_product();
    answer_yes();

    const fs::path marker = dir_ / "restarted";
    ASSERT_TRUE(DesktopSession::wait_for([&] { return fs::exists(marker); }, 60s))
        << "no restart; the shell said: " << session_->shell_errors();
    ASSERT_TRUE(DesktopSession::wait_for([&] { return read_file(marker).ends_with("\n"); }, 5s));
    // Same process, same path, same (empty) arguments: started again in place.
    EXPECT_EQ(read_file(marker),
              std::to_string(session_->shell_pid()) + "\n" + installed_.string() + "\n");
    EXPECT_EQ(read_file(installed_), read_file(dir_ / "served" / "pellora"));
    EXPECT_EQ(session_->shell_errors().find("updater:"), std::string::npos)
        << session_->shell_errors();
}

TEST_F(UpdateRestart, APackageTheKeyDidNotSignIsNeverInstalled) {
    // A valid signature by the right key, but over other bytes than those served.
    std::ofstream(dir_ / "other") << "#!/bin/sh\nexit 0\n";
    offer_update(dir_ / "other");
    start_product();
    answer_yes();

    ASSERT_TRUE(DesktopSession::wait_for(
        [&] {
            return session_->shell_errors().find("updater: install failed: ") != std::string::npos;
        },
        60s))
        << session_->shell_errors();
    EXPECT_EQ(read_file(installed_), read_file(PELLORA_UPDATE_TEST_PRODUCT));
    EXPECT_FALSE(fs::exists(dir_ / "restarted"));
    EXPECT_TRUE(shell_runs_installed_product()) << session_->shell_errors();
    std::size_t left_beside = 0;
    for (const auto& entry : fs::directory_iterator(dir_ / "app"))
        left_beside += entry.path() != installed_;
    EXPECT_EQ(left_beside, 0u) << "a temporary file was left beside the executable";
}

// What scripts/release made: scripts/test runs it with a key pair of its own run
// (--test-key) and the base URL http://localhost:3000/downloads (the dev service's
// downloads folder), and names the release folder in PELLORA_RELEASE_DIR and the
// key's public half in PELLORA_RELEASE_PUBLIC_KEY. The product takes the release's
// own manifest and package and becomes that version.
TEST_F(UpdateRestart, InstallsTheReleaseThatTheReleaseCommandMade) {
    const char* release_dir = std::getenv("PELLORA_RELEASE_DIR");
    const char* public_key = std::getenv("PELLORA_RELEASE_PUBLIC_KEY");
    if (!release_dir || !*release_dir || !public_key || !*public_key) {
        GTEST_SKIP() << "no release to install: scripts/test makes one and names it in "
                        "PELLORA_RELEASE_DIR, its key in PELLORA_RELEASE_PUBLIC_KEY";
    }
    trusted_key_ = base64_of(read_file(public_key));
    ASSERT_FALSE(trusted_key_.empty()) << public_key;
    const fs::path release(release_dir);
    const auto manifest = nlohmann::json::parse(read_file(release / "latest.json"));
    const std::string version = manifest.at("version");
    ASSERT_EQ(manifest["platforms"]["linux-x86_64"]["url"],
              "http://localhost:3000/downloads/pellora");
    const std::string released = read_file(release / "pellora");
    ASSERT_FALSE(released.empty());

    start_product_with(release / "latest.json", release);
    answer_yes();

    // Replaced in place, and the same process now runs the new file.
    ASSERT_TRUE(DesktopSession::wait_for(
        [&] { return read_file(installed_) == released && shell_runs_installed_product(); }, 60s))
        << "the release was not installed and started; the shell said: "
        << session_->shell_errors();
    EXPECT_EQ(read_file("/proc/" + std::to_string(session_->shell_pid()) + "/exe"), released);

    std::string said;
    if (FILE* out = popen((installed_.string() + " --version").c_str(), "r")) {
        char buffer[256];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, out)) > 0;) {
            said.append(buffer, got);
        }
        pclose(out);
    }
    EXPECT_TRUE(said.starts_with("Pellora " + version + "\n")) << said;
}

}  // namespace
}  // namespace pellora::test
