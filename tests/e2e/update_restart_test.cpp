// The whole product's update at start-up: a build whose updater trusts a key
// made for the tests, the dev service offering a newer version, the prompt
// answered on the test X server, and the process executing what it installed.
#include <gtest/gtest.h>
// After gtest: Xlib's headers define None and Bool as macros.
#include <X11/keysym.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "ext/minisign.hpp"
#include "support/child_process.hpp"
#include "support/desktop_session.hpp"
#include "support/files.hpp"

namespace pellora::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class UpdateRestart : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("pellora-update-e2e-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "served");
        fs::create_directories(dir_ / "app");
        installed_ = dir_ / "app" / "pellora";
        fs::copy_file(PELLORA_UPDATE_TEST_PRODUCT, installed_);

        // The "new version" says where and as whom it was started, then ends.
        std::ofstream(dir_ / "served" / "pellora")
            << "#!/bin/sh\nprintf '%s\\n' \"$$\" \"$0\" \"$@\" > '" << (dir_ / "restarted").string()
            << "'\n";
        server_ = std::make_unique<ChildProcess>(std::vector<std::string>{
            "/usr/bin/env", "python3", PELLORA_SOURCE_DIR "/tests/servers/http_fixture.py",
            (dir_ / "served").string()});
        const auto line = server_->read_line(20s);
        ASSERT_TRUE(line && line->starts_with("port ")) << line.value_or("(nothing)");
        package_url_ = "http://127.0.0.1:" + line->substr(5) + "/files/pellora";
    }
    void TearDown() override {
        session_.reset();
        server_.reset();
        fs::remove_all(dir_);
    }

    // Offers version 0.6.0 with the minisign signature of `signed_file`.
    void offer_update(const fs::path& signed_file) {
        const fs::path sig = dir_ / "package.minisig";
        const std::string command = "minisign -S -s '" PELLORA_UPDATE_TEST_SECRET_KEY "' -m '" +
                                    signed_file.string() + "' -x '" + sig.string() +
                                    "' > /dev/null 2>&1 < /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        const std::string signature = read_file(sig);
        std::ofstream(dir_ / "latest.json")
            << R"({"version":"0.6.0","notes":"Test","platforms":{"linux-x86_64":{"url":")"
            << package_url_ << R"(","signature":")"
            << ext::base64_encode(
                   {reinterpret_cast<const std::uint8_t*>(signature.data()), signature.size()})
            << R"("}}})";
    }

    void start_product() {
        DesktopSession::Options options;
        options.items = {"Physical Bitcoin"};
        options.product = installed_;
        options.manifest = dir_ / "latest.json";
        session_ = std::make_unique<DesktopSession>(options);
    }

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

    bool shell_runs_installed_product() const {
        std::error_code ec;
        const auto exe =
            fs::read_symlink("/proc/" + std::to_string(session_->shell_pid()) + "/exe", ec);
        return !ec && exe == installed_;
    }

    fs::path dir_;
    fs::path installed_;
    std::string package_url_;
    std::unique_ptr<ChildProcess> server_;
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
    EXPECT_TRUE(shell_runs_installed_product());
    std::size_t left_beside = 0;
    for (const auto& entry : fs::directory_iterator(dir_ / "app"))
        left_beside += entry.path() != installed_;
    EXPECT_EQ(left_beside, 0u) << "a temporary file was left beside the executable";
}

}  // namespace
}  // namespace pellora::test
