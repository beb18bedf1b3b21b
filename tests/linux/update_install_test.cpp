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
#include <thread>

#include "app/config.hpp"
#include "app/updater/manifest_updater.hpp"
#include "app/updater/platform_updater.hpp"
#include "app/updater/update_flow.hpp"
#include "ext/minisign.hpp"
#include "platform/http.hpp"
#include "platform/linux/update_package_linux.hpp"
#include "platform/self_update.hpp"
#include "support/fake_shell.hpp"
#include "support/file_server.hpp"
#include "support/files.hpp"
#include "support/minisign_cli.hpp"
#include "support/scratch_dir.hpp"

namespace pellora::app::updater {
namespace {

using test::bytes_of;
using test::read_file;
using test::write_file;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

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
            // The product's updater, installing into the test's folder.
            auto parts =
                platform_updater_parts({origin + "/files/latest.json",
                                        ext::base64_encode(bytes_of(read_file(dir / "k.pub")))},
                                       "0.5.1", {});
            if (!parts) return fail(parts.error());
            parts->create_package = [this] {
                return platform::linux::create_package_file_in(dir / "app");
            };
            parts->installable = [this] { return platform::linux::can_replace_executable(target); };
            parts->install = [this](platform::PackageFile& package) {
                return platform::linux::replace_executable(target, package);
            };
            parts->restart = [&] { ++restarts; };
            return std::unique_ptr<Updater>(ManifestUpdater::create(std::move(*parts)).value());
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
    const auto created = platform::linux::create_package_file_in("/nonexistent-dir");
    ASSERT_FALSE(created);
    EXPECT_EQ(created.error(), "creating a file in /nonexistent-dir: No such file or directory");
}

// The check before an update is offered, by this user's rights (as root the
// check runs in a child that has become nobody, for whom the folders are made).
TEST(CanReplaceExecutable, TheExecutableAndItsFolderMustBeWritable) {
    const test::ScratchDir scratch("installable");
    const uid_t nobody = 65534;
    const bool root = ::geteuid() == 0;
    fs::permissions(scratch.path(), fs::perms(0755));
    const struct {
        const char* name;
        fs::perms folder;
        fs::perms file;
        std::string failure;  // "" when writable
    } cases[] = {
        {"both writable", fs::perms(0755), fs::perms(0755), ""},
        {"read-only folder", fs::perms(0555), fs::perms(0755), "folder"},
        {"read-only executable", fs::perms(0755), fs::perms(0555), "file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = scratch / c.name;
        const fs::path exe = folder / "pellora";
        fs::create_directories(folder);
        write_file(exe, "old");
        if (root) {
            ASSERT_EQ(::chown(folder.c_str(), nobody, nobody), 0);
            ASSERT_EQ(::chown(exe.c_str(), nobody, nobody), 0);
        }
        fs::permissions(exe, c.file);
        fs::permissions(folder, c.folder);

        int answer[2];
        ASSERT_EQ(::pipe(answer), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (root && (::setgid(nobody) != 0 || ::setuid(nobody) != 0)) std::_Exit(2);
            const auto checked = platform::linux::can_replace_executable(exe);
            const std::string text = checked ? std::string("ok") : checked.error();
            const bool written =
                ::write(answer[1], text.data(), text.size()) == ssize_t(text.size());
            std::_Exit(written ? 0 : 3);
        }
        ::close(answer[1]);
        std::string got;
        char buffer[512];
        for (ssize_t n; (n = ::read(answer[0], buffer, sizeof buffer)) > 0;) got.append(buffer, n);
        ::close(answer[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        if (c.failure.empty()) {
            EXPECT_EQ(got, "ok");
        } else {
            const fs::path named = c.failure == "folder" ? folder : exe;
            EXPECT_EQ(got, named.string() + " is not writable by this user (Permission denied)");
        }
        fs::permissions(folder, fs::perms(0755));
    }
}

// The package streams into a file of its own beside the executable, which has no
// name there until it is installed, and is gone when a download is dropped.
TEST(PackageFile, UnnamedUntilInstalledAndGoneWhenDropped) {
    const test::ScratchDir scratch("package-file");
    const fs::path exe = scratch / "pellora";
    write_file(exe, "old");
    const auto names = [&] {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(scratch.path()))
            found.push_back(entry.path().filename().string());
        return found;
    };
    for (const bool install : {false, true}) {
        SCOPED_TRACE(install);
        auto made = platform::linux::create_package_file_in(scratch.path());
        ASSERT_TRUE(made) << made.error();
        auto& package = **made;
        EXPECT_EQ(package.read([](auto) {}).error(), "the package is not sealed");
        ASSERT_TRUE(package.append("#!/bin/sh\n"));
        ASSERT_TRUE(package.append("echo new\n"));
        EXPECT_EQ(names(), std::vector<std::string>{"pellora"});
        ASSERT_TRUE(package.seal());
        EXPECT_EQ(package.append("more").error(), "the package is sealed");
        std::string read;
        ASSERT_TRUE(package.read([&](auto piece) { read.append(piece.begin(), piece.end()); }));
        EXPECT_EQ(read, "#!/bin/sh\necho new\n");
        if (install) {
            ASSERT_TRUE(platform::linux::replace_executable(exe, package));
            EXPECT_EQ(read_file(exe), "#!/bin/sh\necho new\n");
            EXPECT_EQ(fs::status(exe).permissions(), fs::perms(0755));
        }
        made->reset();
        EXPECT_EQ(names(), std::vector<std::string>{"pellora"});
        EXPECT_EQ(read_file(exe), install ? "#!/bin/sh\necho new\n" : "old");
    }
}

// A build that its package manager updates (PELLORA_SELF_UPDATE=OFF) never asks
// the service: neither at start nor for a page. The same start with self-update
// on asks at once, which shows the server would have been reached.
TEST(UpdateTask, ABuildWithoutSelfUpdateNeverAsksTheService) {
    using namespace std::chrono_literals;
    const test::ScratchDir scratch("self-update");
    AppConfig config = build_app_config();
    write_file(scratch / "latest.json",
               R"({"version":")" + config.version + R"(","platforms":{}})");
    test::FileServer server(scratch.path());
    config.updater.endpoint = server.origin() + "/files/latest.json";
    // The update thread may outlive the test.
    static test::FakeShell shell;

    for (const bool self_update : {true, false}) {
        SCOPED_TRACE(self_update);
        config.updater.self_update = self_update;
        std::thread([settings = config.updater, version = config.version] {
            run_startup_update(shell, settings, version);
        }).detach();
        UpdaterPageState page;
        const auto answered =
            run_platform_page_operation(shell, config.updater, config.version, page, page_check);
        if (self_update) {
            ASSERT_TRUE(answered) << answered.error();
            EXPECT_TRUE(answered->is_null()) << "this version is the newest";
        } else {
            EXPECT_EQ(answered.error(), package_managed_updates);
        }
        std::vector<std::string> seen;
        while (auto line = server.next_line(self_update ? 20s : 2s)) {
            seen.push_back(*line);
            if (seen.size() == 2) break;
        }
        EXPECT_EQ(seen, self_update ? std::vector<std::string>(2, "GET /files/latest.json")
                                    : std::vector<std::string>{});
    }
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
        platform::linux::restart_on_exit(script);
        std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // The script saw this test program's own arguments after argv[0].
    const std::string cmdline = read_file("/proc/self/cmdline");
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
}  // namespace pellora::app::updater
