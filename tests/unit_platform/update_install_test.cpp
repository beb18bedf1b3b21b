// The updater with its real parts: libcurl against a loopback server, minisign
// signatures made by the tool, the executable replaced on disk, and the exec
// that starts it again at exit.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/update_flow.hpp"
#include "app/updater.hpp"
#include "ext/minisign.hpp"
#include "platform/http.hpp"
#include "platform/self_update.hpp"
#include "support/file_server.hpp"
#include "support/files.hpp"
#include "support/minisign_cli.hpp"
#include "support/scratch_dir.hpp"

namespace pellora::app {
namespace {

using test::read_file;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

void write_file(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

std::span<const std::uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

class UpdateInstallTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(dir / "served");
        fs::create_directories(dir / "app");
        test::make_minisign_key(dir / "k.pub", dir / "k.sec");
        write_file(dir / "served" / "pellora", "#!/bin/sh\necho new version\n");
        write_file(dir / "served" / "tampered", "#!/bin/sh\necho something else\n");
        // Signed the way a release is, by the project's script.
        const std::string sign = std::string(PELLORA_SOURCE_DIR) + "/scripts/sign-release '" +
                                 (dir / "k.sec").string() + "' '" +
                                 (dir / "served" / "pellora").string() +
                                 "' 0.6.0 linux-x86_64 >/dev/null 2>&1 </dev/null";
        ASSERT_EQ(std::system(sign.c_str()), 0) << sign;
        signature = read_file(dir / "served" / "pellora.minisig");
        target = dir / "app" / "pellora";
        write_file(target, "old version");
        fs::permissions(target, fs::perms(0755));
        server = std::make_unique<test::FileServer>(dir / "served");
        origin = server->origin();
    }

    void publish(const std::string& version, const std::string& package_name) {
        write_file(dir / "served" / "latest.json",
                   R"({"version":")" + version + R"(","platforms":{"linux-x86_64":{"url":")" +
                       origin + "/files/" + package_name + R"(","signature":")" +
                       ext::base64_encode(bytes_of(signature)) + R"("}}})");
    }

    // One run of the start-up flow answering the prompt with `yes`.
    std::string run_flow(bool yes, int& prompts, int& restarts) {
        UpdateFlowDeps deps;
        deps.obtain = [&]() -> Result<std::unique_ptr<Updater>> {
            UpdaterParts parts;
            parts.http = platform::make_http_client();
            parts.endpoint = origin + "/files/latest.json";
            parts.current_version = "0.5.1";
            parts.platform_key = "linux-x86_64";
            parts.verify = [key = read_file(dir / "k.pub")](std::string_view sig,
                                                            std::span<const std::uint8_t> data) {
                return ext::minisign_verify(key, sig, data);
            };
            parts.install = [this](const std::string& package) {
                return platform::replace_executable(target, package);
            };
            parts.restart = [&] { ++restarts; };
            parts.base64_decode = ext::base64_decode;
            return std::unique_ptr<Updater>(ManifestUpdater::create(std::move(parts)).value());
        };
        deps.ask = [&](const std::string&, const std::string&) {
            ++prompts;
            return yes;
        };
        std::ostringstream err;
        run_update_flow(deps, err);
        return err.str();
    }

    std::vector<std::string> requests() { return server->requests(); }

    const test::ScratchDir scratch{"update"};
    const fs::path dir = scratch.path();
    fs::path target;
    std::string signature;
    std::unique_ptr<test::FileServer> server;
    std::string origin;
};

TEST_F(UpdateInstallTest, YesInstallsTheSignedPackageOverTheExecutable) {
    publish("0.6.0", "pellora");
    int prompts = 0, restarts = 0;
    EXPECT_EQ(run_flow(true, prompts, restarts), "");
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(requests(), (std::vector<std::string>{"/files/latest.json", "/files/pellora"}));
    EXPECT_EQ(read_file(target), read_file(dir / "served" / "pellora"));
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
    // Nothing else was left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "app"), fs::directory_iterator()), 1);
}

TEST_F(UpdateInstallTest, NoOrAnUnsignedPackageLeavesTheExecutable) {
    int prompts = 0, restarts = 0;
    publish("0.6.0", "pellora");
    EXPECT_EQ(run_flow(false, prompts, restarts), "");
    EXPECT_EQ(requests(), std::vector<std::string>{"/files/latest.json"});

    publish("0.6.0", "tampered");  // the signature is the other file's
    EXPECT_EQ(run_flow(true, prompts, restarts),
              "updater: install failed: signature: signature verification failed\n");
    // The signed 0.6.0 package served as a later version: the signature holds for
    // the bytes, but names another release.
    publish("9.9.9", "pellora");
    EXPECT_EQ(run_flow(true, prompts, restarts),
              "updater: install failed: signature: signed for another release (trusted comment "
              "\"pellora 0.6.0 linux-x86_64\", expected \"pellora 9.9.9 linux-x86_64\")\n");
    EXPECT_EQ(prompts, 3);
    EXPECT_EQ(restarts, 0);
    EXPECT_EQ(read_file(target), "old version");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "app"), fs::directory_iterator()), 1);
}

TEST_F(UpdateInstallTest, SameVersionAndUnreachableService) {
    int prompts = 0, restarts = 0;
    publish("0.5.1", "pellora");
    EXPECT_EQ(run_flow(true, prompts, restarts), "");
    EXPECT_EQ(prompts, 0);

    server.reset();
    const std::string err = run_flow(true, prompts, restarts);
    EXPECT_EQ(err.rfind("updater: check failed: GET " + origin + "/files/latest.json: ", 0), 0u)
        << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    EXPECT_EQ(prompts, 0);
    EXPECT_EQ(read_file(target), "old version");
}

TEST(ReplaceExecutable, FailsCleanlyWhereItCannotWrite) {
    const auto replaced = platform::replace_executable("/nonexistent-dir/pellora", "bytes");
    ASSERT_FALSE(replaced);
    EXPECT_EQ(replaced.error().rfind("creating a file beside /nonexistent-dir/pellora: ", 0), 0u)
        << replaced.error();
}

TEST(RestartOnExit, ExecutesTheNewFileWithTheSameArguments) {
    const test::ScratchDir dir("restart");
    const fs::path script = dir / "new-pellora";
    const fs::path out = dir / "args.txt";
    write_file(script,
               "#!/bin/sh\n{ echo ran; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" +
                   out.string() + "'\n");
    fs::permissions(script, fs::perms(0755));

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::restart_on_exit(script);
        std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // The script saw this test program's own arguments after argv[0].
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string cmdline{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string expected = "ran\n";
    std::size_t start = cmdline.find('\0') + 1;
    while (start < cmdline.size()) {
        const auto end = cmdline.find('\0', start);
        expected += cmdline.substr(start, end - start) + "\n";
        start = end + 1;
    }
    EXPECT_EQ(read_file(out), expected);
}

}  // namespace
}  // namespace pellora::app
