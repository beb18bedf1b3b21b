// The flea host's settings: saved first, then taken into use everywhere.
#include "flea_host/flea_host.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <map>

#include "flea_host/flea_state.hpp"
#include "flea_host/overlay.hpp"
#include "support/fake_shell.hpp"
#include "support/flea_host_fixture.hpp"

namespace pellora::flea_host {
namespace {

class FleaHostSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::FleaHostSetup setup;
        setup.helper = std::make_unique<HelperLink>(std::make_unique<test::RecordingPipe>(pipe_));
        setup.files.config_dir = [this] { return config_dir_; };
        setup.files.replace_file = [this](const std::filesystem::path& path,
                                          std::string_view bytes) -> Result<> {
            if (!save_result_) return save_result_;
            files_[path.string()] = std::string(bytes);
            return {};
        };
        setup.language_data = test::counted_language_data(language_runs_);
        host = test::make_flea_host(shell_, std::move(setup));
    }

    test::FakeShell shell_;
    std::shared_ptr<FleaHost> host;
    std::optional<std::filesystem::path> config_dir_ = "/cfg";
    const std::shared_ptr<test::PipeRecord> pipe_ = std::make_shared<test::PipeRecord>();
    std::map<std::string, std::string> files_;
    Result<> save_result_;  // what a write answers, unless it succeeds
    std::atomic<int> language_runs_ = 0;
};

TEST_F(FleaHostSettingsTest, EnablingSavesAllKeysThenTellsHelperOverlayAndPages) {
    wire::FleaSettings on;
    on.enabled = true;
    const auto out = host->set_settings(on);
    ASSERT_TRUE(out) << out.error();
    EXPECT_EQ(
        files_[(config_dir_.value() / "flea.json").string()],
        "{\n  \"enabled\": true,\n  \"autoHover\": false,\n  \"hoverDelayMs\": 180,\n"
        "  \"scanVk\": 112,\n  \"anchor\": \"cursor\",\n  \"offsetX\": 18,\n  \"offsetY\": 18\n}");
    const std::string compact =
        R"({"enabled":true,"autoHover":false,"hoverDelayMs":180,"scanVk":112,"anchor":"cursor","offsetX":18,"offsetY":18})";
    EXPECT_EQ(pipe_->lines(),
              std::vector<std::string>{R"({"t":"config",)" + compact.substr(1) + "\n"});
    const auto overlay = shell_.window("flea-overlay");
    ASSERT_TRUE(overlay);
    EXPECT_FALSE(overlay->visible);
    EXPECT_TRUE(overlay->click_through);
    EXPECT_EQ(language_runs_, 1);
    EXPECT_EQ(shell_.events_named("flea:settings"),
              (std::vector<test::EmittedEvent>{{"*", "flea:settings", compact}}));
    EXPECT_EQ(wire::settings_to_compact_json(host->settings()), compact);

    // Off destroys the window and starts no language data.
    wire::FleaSettings off = on;
    off.enabled = false;
    off.offset_x = -40;
    ASSERT_TRUE(host->set_settings(off));
    EXPECT_FALSE(shell_.window("flea-overlay"));
    EXPECT_EQ(language_runs_, 1);
    EXPECT_EQ(host->state().settings(), off);

    // On again: a fresh overlay, hidden and click-through, and language data again.
    ASSERT_TRUE(host->set_settings(on));
    const auto fresh = shell_.window("flea-overlay");
    ASSERT_TRUE(fresh);
    EXPECT_FALSE(fresh->visible);
    EXPECT_TRUE(fresh->click_through);
    EXPECT_EQ(language_runs_, 2);
}

TEST_F(FleaHostSettingsTest, AnOverlayThatCannotBeMadeIsReportedAndTheSaveStands) {
    shell_.set_failure("create_window", "no compositor");
    wire::FleaSettings on;
    on.enabled = true;
    testing::internal::CaptureStderr();
    const auto out = host->set_settings(on);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "flea: cannot create overlay: no compositor\n");
    ASSERT_TRUE(out);
    EXPECT_EQ(host->state().settings(), on);
    EXPECT_FALSE(files_.empty()) << "the settings were saved";
    EXPECT_EQ(language_runs_, 1) << "language data starts all the same";
}

TEST_F(FleaHostSettingsTest, AFailedSaveChangesNothing) {
    const struct {
        const char* name;
        bool config_dir;
        const char* write_error;  // null: the write would succeed
        const char* error;
    } cases[] = {
        {"the write fails", true, "Permission denied", "Permission denied"},
        {"no config directory", false, nullptr, "no config directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        config_dir_ = c.config_dir ? std::optional<std::filesystem::path>("/cfg") : std::nullopt;
        save_result_ = c.write_error ? Result<>(fail(c.write_error)) : Result<>();
        wire::FleaSettings on;
        on.enabled = true;
        const auto out = host->set_settings(on);
        ASSERT_FALSE(out);
        EXPECT_EQ(out.error(), c.error);
        EXPECT_EQ(host->state().settings(), wire::FleaSettings{});
        EXPECT_TRUE(pipe_->lines().empty());
        EXPECT_TRUE(shell_.events().empty());
        EXPECT_FALSE(shell_.window("flea-overlay"));
        EXPECT_EQ(language_runs_, 0);
    }
}

}  // namespace
}  // namespace pellora::flea_host
