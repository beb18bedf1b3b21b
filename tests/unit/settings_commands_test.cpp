#include "flea_host/settings_commands.hpp"

#include <gtest/gtest.h>

#include <map>

#include "flea_host/flea_state.hpp"
#include "flea_host/overlay.hpp"
#include "support/fake_shell.hpp"

namespace pellora::flea {
namespace {

// Records every line the shell writes to the helper.
class RecordingPipe : public ByteSink {
  public:
    explicit RecordingPipe(std::vector<std::string>& lines) : lines_(lines) {}
    std::optional<std::string> write_all(std::string_view bytes) override {
        lines_.emplace_back(bytes);
        return std::nullopt;
    }

  private:
    std::vector<std::string>& lines_;
};

class SettingsCommandsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        shell_.manage(std::make_shared<FleaState>(
            FleaSettings{}, std::make_unique<HelperLink>(std::make_unique<RecordingPipe>(lines_))));
        deps_.files.config_dir = [] { return std::optional<std::filesystem::path>("/cfg"); };
        deps_.files.replace_file = [this](const std::filesystem::path& path,
                                          std::string_view bytes) -> std::optional<std::string> {
            if (save_error_) return save_error_;
            files_[path.string()] = std::string(bytes);
            return std::nullopt;
        };
        deps_.ensure_overlay = ensure_overlay;
        deps_.destroy_overlay = destroy_overlay;
        deps_.start_language_data = [this](app::Shell&) { ++language_runs_; };
    }

    test::FakeShell shell_;
    SettingsCommandDeps deps_;
    std::vector<std::string> lines_;
    std::map<std::string, std::string> files_;
    std::optional<std::string> save_error_;
    int language_runs_ = 0;
};

TEST_F(SettingsCommandsTest, EnablingSavesAllKeysThenTellsHelperOverlayAndPages) {
    FleaSettings on;
    on.enabled = true;
    const auto out = flea_set_settings(shell_, on, deps_);
    ASSERT_TRUE(out.success) << out.error;
    EXPECT_TRUE(out.value.is_null());
    EXPECT_EQ(
        files_["/cfg/flea.json"],
        "{\n  \"enabled\": true,\n  \"autoHover\": false,\n  \"hoverDelayMs\": 180,\n"
        "  \"scanVk\": 112,\n  \"anchor\": \"cursor\",\n  \"offsetX\": 18,\n  \"offsetY\": 18\n}");
    const std::string compact =
        R"({"enabled":true,"autoHover":false,"hoverDelayMs":180,"scanVk":112,"anchor":"cursor","offsetX":18,"offsetY":18})";
    EXPECT_EQ(lines_, std::vector<std::string>{R"({"t":"config",)" + compact.substr(1) + "\n"});
    const auto overlay = shell_.window("flea-overlay");
    ASSERT_TRUE(overlay);
    EXPECT_FALSE(overlay->visible);
    EXPECT_TRUE(overlay->click_through);
    EXPECT_EQ(language_runs_, 1);
    EXPECT_EQ(shell_.events_named("flea:settings"),
              (std::vector<test::EmittedEvent>{{"*", "flea:settings", compact}}));
    EXPECT_EQ(flea_get_settings(shell_).value.dump(), compact);

    // Off destroys the window and starts no language data.
    FleaSettings off = on;
    off.enabled = false;
    off.offset_x = -40;
    ASSERT_TRUE(flea_set_settings(shell_, off, deps_).success);
    EXPECT_FALSE(shell_.window("flea-overlay"));
    EXPECT_EQ(language_runs_, 1);
    EXPECT_EQ(shell_.state<FleaState>()->settings(), off);
}

TEST_F(SettingsCommandsTest, AFailedSaveChangesNothing) {
    save_error_ = "Permission denied";
    FleaSettings on;
    on.enabled = true;
    const auto out = flea_set_settings(shell_, on, deps_);
    EXPECT_FALSE(out.success);
    EXPECT_EQ(out.error, "Permission denied");
    EXPECT_EQ(shell_.state<FleaState>()->settings(), FleaSettings{});
    EXPECT_TRUE(lines_.empty());
    EXPECT_TRUE(shell_.events().empty());
    EXPECT_FALSE(shell_.window("flea-overlay"));
    EXPECT_EQ(language_runs_, 0);
}

TEST_F(SettingsCommandsTest, NoConfigDirectory) {
    deps_.files.config_dir = [] { return std::optional<std::filesystem::path>(); };
    const auto out = flea_set_settings(shell_, FleaSettings{}, deps_);
    EXPECT_FALSE(out.success);
    EXPECT_EQ(out.error, "no config directory");
    EXPECT_TRUE(lines_.empty());
}

}  // namespace
}  // namespace pellora::flea
