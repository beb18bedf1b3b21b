#include "flea_host/supervisor.hpp"

#include <gtest/gtest.h>

#include <atomic>

#include <condition_variable>
#include <cstring>
#include <mutex>

#include "flea_host/flea_events.hpp"
#include "flea_host/flea_state.hpp"
#include "support/fake_shell.hpp"
#include "support/flea_host_fixture.hpp"

namespace pellora::flea_host {
namespace {

// The helper's output: `script` at once, then the end when `finish` is called.
class HeldSource : public flea_host::ByteSource {
  public:
    struct Gate {
        std::mutex mutex;
        std::condition_variable cv;
        bool open = false;
        void finish() {
            {
                std::lock_guard lock(mutex);
                open = true;
            }
            cv.notify_all();
        }
    };
    HeldSource(std::string script, std::shared_ptr<Gate> gate)
        : script_(std::move(script)), gate_(std::move(gate)) {}
    Result<std::size_t> read(std::span<char> buffer) override {
        if (!script_.empty()) {
            const std::size_t n = std::min(buffer.size(), script_.size());
            std::memcpy(buffer.data(), script_.data(), n);
            script_.erase(0, n);
            return n;
        }
        std::unique_lock lock(gate_->mutex);
        gate_->cv.wait(lock, [this] { return gate_->open; });
        return std::size_t{0};
    }

  private:
    std::string script_;
    std::shared_ptr<Gate> gate_;
};

class SupervisorTest : public ::testing::Test {
  protected:
    SupervisorTest() {
        shell.set_monitors({{0, 0, 1920, 1080}}, 0);
        deps.current_executable = [] {
            return Result<std::filesystem::path>("/opt/pellora/pellora");
        };
        deps.spawn = [this](
                         const std::filesystem::path& exe,
                         const std::vector<std::string>& args) -> Result<flea_host::HelperProcess> {
            spawned_exe = exe;
            spawned_args = args;
            flea_host::HelperProcess p;
            p.input = std::make_unique<test::RecordingPipe>(received);
            p.output = std::make_unique<HeldSource>(helper_output, gate);
            p.handles = std::make_shared<int>(0);
            return p;
        };
    }
    ~SupervisorTest() override {
        // The detached reader uses the shell: let it end before the shell goes.
        gate->finish();
        if (spawned_exe) {
            EXPECT_TRUE(shell.wait_until([this] { return helper_dead_count() == 1; }));
        }
    }
    std::size_t helper_dead_count() const {
        std::size_t n = 0;
        for (auto& e : shell.events_named(event_error)) {
            n += e.payload.find("helperDead") != std::string::npos;
        }
        return n;
    }
    void start(wire::FleaSettings settings, std::vector<std::string> args = {"pellora"}) {
        flea_host::FleaHostParts parts{shell,
                                       shell,
                                       {},
                                       std::string(test::overlay_origin),
                                       test::counted_language_data(language_runs)};
        host = start_flea_host(std::move(parts), args, settings, deps);
    }

    test::FakeShell shell;
    SupervisorDeps deps;
    std::shared_ptr<FleaHost> host;
    std::shared_ptr<test::PipeRecord> received = std::make_shared<test::PipeRecord>();
    std::shared_ptr<HeldSource::Gate> gate = std::make_shared<HeldSource::Gate>();
    std::string helper_output;
    std::optional<std::filesystem::path> spawned_exe;
    std::vector<std::string> spawned_args;
    std::atomic<int> language_runs = 0;
};

TEST(HelperArguments, OnlyTheExactDebugSwitchIsPassedOn) {
    using Args = std::vector<std::string>;
    const std::vector<std::pair<Args, Args>> cases = {
        {{"pellora"}, {"--hotkey-helper"}},
        {{"pellora", "--flea-debug"}, {"--hotkey-helper", "--flea-debug"}},
        {{"pellora", "--other", "--flea-debug", "x"}, {"--hotkey-helper", "--flea-debug"}},
        {{"pellora", "--flea-debugX"}, {"--hotkey-helper"}},
        {{"pellora", "--flea-debug="}, {"--hotkey-helper"}},
        {{"pellora", "-flea-debug"}, {"--hotkey-helper"}},
        {{"pellora", "--FLEA-DEBUG"}, {"--hotkey-helper"}},
        {{"pellora", " --flea-debug"}, {"--hotkey-helper"}},
    };
    for (const auto& [shell_args, expected] : cases) {
        EXPECT_EQ(helper_arguments(shell_args), expected) << shell_args.back();
    }
}

TEST_F(SupervisorTest, StartsTheHelperAndWritesTheConfigLineFirst) {
    start(wire::FleaSettings{}, {"pellora", "--flea-debug"});
    EXPECT_EQ(spawned_exe, std::filesystem::path("/opt/pellora/pellora"));
    EXPECT_EQ(spawned_args, (std::vector<std::string>{"--hotkey-helper", "--flea-debug"}));
    EXPECT_TRUE(host->state().has_helper());
    EXPECT_EQ(received->text(),
              R"({"t":"config","enabled":false,"autoHover":false,"hoverDelayMs":180,)"
              R"("scanVk":112,"anchor":"cursor","offsetX":18,"offsetY":18})"
              "\n");
    host->scan_now();
    EXPECT_TRUE(received->text().ends_with("}\n{\"t\":\"scan\"}\n"));
    // Disabled: no overlay and no language data.
    EXPECT_FALSE(shell.window(desktop::overlay_window_label));
    EXPECT_EQ(language_runs, 0);
    EXPECT_TRUE(shell.events().empty());
}

TEST_F(SupervisorTest, EnabledCreatesTheHiddenOverlayAndStartsLanguageData) {
    wire::FleaSettings s;
    s.enabled = true;
    s.anchor = wire::OverlayAnchor::top_right;
    start(s);
    const auto w = shell.window(desktop::overlay_window_label);
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->visible);
    EXPECT_TRUE(w->click_through);
    EXPECT_EQ(w->position, (Point{-10000, -10000}));
    EXPECT_EQ(language_runs, 1);
    EXPECT_EQ(host->state().settings(), s);
}

TEST_F(SupervisorTest, TheFirstScanResultAlreadyFindsTheSettings) {
    helper_output = R"({"t":"scan","id":1,"text":"Roler","confidence":90,"rect":[1,2,3,4],)"
                    R"("cursor":[1000,500],"fallback":true,"source":"hotkey"})"
                    "\n";
    // The reader runs to its end as soon as it is started: a start that stored the
    // settings only after starting it would place this scan without them, every time.
    gate->finish();
    deps.start_thread = [](std::function<void()> body) -> Result<> {
        body();
        return {};
    };
    wire::FleaSettings s;
    s.enabled = true;
    start(s);
    ASSERT_TRUE(shell.wait_until([this] { return !shell.events_named(event_scan).empty(); }));
    EXPECT_EQ(shell.window(desktop::overlay_window_label)->position, (Point{1036, 536}));
}

TEST_F(SupervisorTest, TheHelperEndingGivesOneHelperDeadAndScanNowStillAnswers) {
    start(wire::FleaSettings{});
    gate->finish();
    ASSERT_TRUE(shell.wait_until([this] { return helper_dead_count() == 1; }));
    host->scan_now();
    EXPECT_EQ(shell.events().size(), 1u);
}

// Each way the helper can fail to start leaves a working shell without one: the
// settings apply, the overlay and the language data come, scan-now answers, and
// the pages hear nothing.
struct StartFailure {
    const char* name;
    std::function<void(SupervisorDeps&)> break_start;
    const char* stderr_text;
    bool spawned;  // the helper was started before the failure
};

class SupervisorStartFailure : public SupervisorTest,
                               public testing::WithParamInterface<StartFailure> {};

TEST_P(SupervisorStartFailure, LeavesAWorkingShellWithoutHelper) {
    GetParam().break_start(deps);
    wire::FleaSettings s;
    s.enabled = true;
    testing::internal::CaptureStderr();
    start(s);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), GetParam().stderr_text);
    EXPECT_EQ(spawned_exe.has_value(), GetParam().spawned);
    // A helper that was started has its input closed, so it ends by itself.
    if (GetParam().spawned) {
        EXPECT_TRUE(received->closed());
    }
    EXPECT_FALSE(host->state().has_helper());
    EXPECT_EQ(host->state().settings(), s);
    host->scan_now();
    EXPECT_TRUE(shell.window(desktop::overlay_window_label));
    EXPECT_EQ(language_runs, 1);
    EXPECT_TRUE(shell.events().empty());
    spawned_exe.reset();  // no reader to wait for
}

INSTANTIATE_TEST_SUITE_P(
    Supervisor, SupervisorStartFailure,
    testing::Values(
        StartFailure{"executable",
                     [](SupervisorDeps& d) {
                         d.current_executable = []() -> Result<std::filesystem::path> {
                             return fail("No such file or directory");
                         };
                     },
                     "hotkey: cannot find current exe: No such file or directory\n", false},
        StartFailure{"spawn",
                     [](SupervisorDeps& d) {
                         d.spawn = [](const std::filesystem::path&, const std::vector<std::string>&)
                             -> Result<flea_host::HelperProcess> {
                             return fail("Permission denied");
                         };
                     },
                     "hotkey: failed to spawn helper: Permission denied\n", false},
        StartFailure{"reader",
                     [](SupervisorDeps& d) {
                         d.start_thread = [](std::function<void()>) -> Result<> {
                             return fail("Resource temporarily unavailable");
                         };
                     },
                     "hotkey: cannot start the helper reader: Resource temporarily unavailable\n",
                     true}),
    [](const testing::TestParamInfo<StartFailure>& info) { return std::string(info.param.name); });

TEST_F(SupervisorTest, OverlayFailureIsReportedAndLanguageDataStillStarts) {
    shell.set_failure("create_window", "no display");
    wire::FleaSettings s;
    s.enabled = true;
    testing::internal::CaptureStderr();
    start(s);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "flea: cannot create overlay: no display\n");
    EXPECT_EQ(language_runs, 1);
}

}  // namespace
}  // namespace pellora::flea_host
