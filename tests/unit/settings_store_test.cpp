#include "flea_host/settings_store.hpp"
#include "platform/files.hpp"
#include "support/files.hpp"
#include "support/scratch_dir.hpp"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

namespace pellora::flea_host {
namespace {

namespace fs = std::filesystem;

class SettingsStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        files_.config_dir = [this] {
            return std::optional<fs::path>(dir_ / "app.pellora.desktop");
        };
        files_.replace_file = [](const fs::path& path, std::string_view bytes) -> Result<> {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << bytes;
            if (!out) return fail("write failed");
            return {};
        };
        files_.read_file = platform::read_regular_file;
    }
    fs::path file() const { return dir_ / "app.pellora.desktop" / "flea.json"; }
    void write_file(const std::string& text) {
        fs::create_directories(file().parent_path());
        std::ofstream(file(), std::ios::binary) << text;
    }
    std::string read_file() { return test::read_file(file()); }

    const test::ScratchDir scratch_{"settings"};
    const fs::path dir_ = scratch_.path();
    SettingsFiles files_;
};

const char* const default_pretty =
    "{\n  \"enabled\": false,\n  \"autoHover\": false,\n  \"hoverDelayMs\": 180,\n  \"scanVk\": "
    "112,\n"
    "  \"anchor\": \"cursor\",\n  \"offsetX\": 18,\n  \"offsetY\": 18\n}";

TEST_F(SettingsStoreTest, LoadTable) {
    wire::FleaSettings enabled;
    enabled.enabled = true;
    wire::FleaSettings custom;
    custom.enabled = true;
    custom.auto_hover = true;
    custom.hover_delay_ms = 50;  // 0 asked: the shortest the helper uses
    custom.scan_vk = 4294967295u;
    custom.anchor = wire::OverlayAnchor::top_right;
    custom.offset_x = -40;
    const struct {
        const char* name;
        std::optional<std::string> content;  // none: no file
        wire::FleaSettings expected;
    } cases[] = {
        {"missing file", std::nullopt, {}},
        {"only enabled", R"({"enabled": true})", enabled},
        {"unknown key skipped", R"({"enabled": true, "theme": "dark"})", enabled},
        {"keys are case-sensitive", R"({"Enabled": true, "enabled": true, "AUTOHOVER": true})",
         enabled},
        {"whitespace around", " \r\n\t{\"enabled\":true}\n ", enabled},
        {"delay past the longest the helper uses", R"({"enabled": true, "hoverDelayMs": 2001})",
         [] {
             wire::FleaSettings s;
             s.enabled = true;
             s.hover_delay_ms = 2000;
             return s;
         }()},
        {"delays the helper uses stay", R"({"enabled": true, "hoverDelayMs": 1999})",
         [] {
             wire::FleaSettings s;
             s.enabled = true;
             s.hover_delay_ms = 1999;
             return s;
         }()},
        {"every key",
         R"({"offsetX":-40,"anchor":"topRight","scanVk":4294967295,"hoverDelayMs":0,"autoHover":true,"enabled":true})",
         custom},
        {"bad anchor", R"({"enabled": true, "anchor": "left"})", {}},
        {"trailing text", R"({"enabled": true} x)", {}},
        {"second object", R"({"enabled": true}{})", {}},
        {"byte-order mark", "\xEF\xBB\xBF{\"enabled\": true}", {}},
        {"repeated key", R"({"enabled": true, "enabled": true})", {}},
        {"wrong type", R"({"enabled": 1})", {}},
        {"negative delay", R"({"enabled": true, "hoverDelayMs": -1})", {}},
        {"fractional delay", R"({"enabled": true, "hoverDelayMs": 180.5})", {}},
        {"offset beyond 32 bits", R"({"enabled": true, "offsetX": 2147483648})", {}},
        {"not utf-8", "{\"enabled\": true, \"x\": \"\xff\"}", {}},
        {"not an object", "[true]", {}},
        {"empty file", "", {}},
    };
    for (const auto& c : cases) {
        fs::remove_all(dir_);
        if (c.content) write_file(*c.content);
        EXPECT_EQ(load_flea_settings(files_), c.expected) << c.name;
        if (!c.content) {
            EXPECT_FALSE(fs::exists(file())) << "loading must not create the file";
        }
    }
}

// Anything at the name that is not a plain file of at most 64 KiB counts as an
// unreadable file: the defaults, and nothing waits or grows.
TEST_F(SettingsStoreTest, OnlyAPlainFileOfAtMostTheCapIsRead) {
    const std::string enabled = R"({"enabled": true})";
    const auto padded = [&](std::size_t size) {
        return enabled + std::string(size - enabled.size(), ' ');
    };
    wire::FleaSettings on;
    on.enabled = true;
    const auto elsewhere = dir_ / "elsewhere.json";
    const struct {
        const char* name;
        std::function<void()> plant;
        wire::FleaSettings expected;
    } cases[] = {
        {"exactly the cap", [&] { write_file(padded(64 * 1024)); }, on},
        {"one byte over", [&] { write_file(padded(64 * 1024 + 1)); }, {}},
#ifndef _WIN32
        {"link to a settings file",
         [&] {
             std::ofstream(elsewhere) << enabled;
             fs::create_symlink(elsewhere, file());
         },
         {}},
        {"link to /dev/zero", [&] { fs::create_symlink("/dev/zero", file()); }, {}},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(file().parent_path());
        c.plant();
        EXPECT_EQ(load_flea_settings(files_), c.expected);
    }
}

#ifndef _WIN32
// A pipe whose writer would hand over valid settings: it is not opened for reading,
// so the writer only gets in once the test itself reads.
TEST_F(SettingsStoreTest, APipeIsNotRead) {
    fs::create_directories(file().parent_path());
    ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
    std::thread writer([path = file()] {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) return;
        const std::string text = R"({"enabled": true})";
        [[maybe_unused]] const auto written = ::write(fd, text.data(), text.size());
        ::close(fd);
    });
    EXPECT_EQ(load_flea_settings(files_), wire::FleaSettings{});
    // Lets the writer finish.
    const int reader = ::open(file().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer.join();
    if (reader >= 0) ::close(reader);
}
#endif

TEST_F(SettingsStoreTest, NoConfigDirectory) {
    files_.config_dir = [] { return std::optional<fs::path>(); };
    EXPECT_EQ(load_flea_settings(files_), wire::FleaSettings{});
    EXPECT_EQ(save_flea_settings(files_, wire::FleaSettings{}).error(), "no config directory");
}

TEST_F(SettingsStoreTest, SavesThePrettyFormByteExact) {
    ASSERT_FALSE(fs::exists(file().parent_path()));
    EXPECT_TRUE(save_flea_settings(files_, wire::FleaSettings{}));
    EXPECT_EQ(read_file(), default_pretty);

    wire::FleaSettings s;
    s.enabled = true;
    s.anchor = wire::OverlayAnchor::bottom_right;
    s.offset_y = -7;
    EXPECT_TRUE(save_flea_settings(files_, s));
    EXPECT_EQ(read_file(),
              "{\n  \"enabled\": true,\n  \"autoHover\": false,\n  \"hoverDelayMs\": 180,\n"
              "  \"scanVk\": 112,\n  \"anchor\": \"bottomRight\",\n  \"offsetX\": 18,\n"
              "  \"offsetY\": -7\n}");
    EXPECT_EQ(load_flea_settings(files_), s);
}

// That a failed durable write leaves the old file is the writer's own test
// (files_test); here, that the store reports the failure and has no way round
// the writer (no second, plain write of the file after a failure).
TEST_F(SettingsStoreTest, FailedWriteIsReportedAndNothingElseWritesTheFile) {
    write_file(default_pretty);
    files_.replace_file = [](const fs::path&, std::string_view) -> Result<> {
        return fail("No space left on device");
    };
    wire::FleaSettings s;
    s.enabled = true;
    EXPECT_EQ(save_flea_settings(files_, s).error(), "No space left on device");
    EXPECT_EQ(read_file(), default_pretty);
}

TEST_F(SettingsStoreTest, DirectoryThatCannotBeCreated) {
    write_file("");  // make the config "directory" path's parent a file
    files_.config_dir = [this] { return std::optional<fs::path>(file() / "sub"); };
    const auto saved = save_flea_settings(files_, wire::FleaSettings{});
    ASSERT_FALSE(saved);
    EXPECT_FALSE(saved.error().empty());
}

}  // namespace
}  // namespace pellora::flea_host
