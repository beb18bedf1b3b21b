// Language-data runs: one at a time, whatever the number of enables.
#include "flea_host/language_data.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "flea_host/flea_state.hpp"
#include "support/fake_shell.hpp"
#include "support/flea_host_fixture.hpp"

namespace pellora::flea_host {
namespace {

struct NoNetwork final : HttpClient {
    int requests = 0;
    HttpOutcome stream(const std::string&, const HttpLimits&, const HeadCheck&,
                       const BodySink&) override {
        ++requests;
        return {std::nullopt, false, "no network in this test", {}};
    }
};

// The managed copy is in place, so a run reads it and names it to the helper.
class LanguageDataRuns : public ::testing::Test {
  protected:
    LanguageDataRuns() {
        auto http = std::make_unique<NoNetwork>();
        network_ = http.get();
        ProvisionEnv env{
            *http,
            [](const char*) { return std::optional<std::string>(); },
            [] { return std::optional<std::filesystem::path>("/cfg"); },
            [](std::span<const std::uint8_t>) { return std::string(64, 'a'); },
            {},
            [this](const std::filesystem::path&, std::uint64_t) -> Result<std::string> {
                ++reads_;
                return std::string("data");
            }};
        language_data_ = std::make_shared<const LanguageData>(
            std::move(http), std::move(env),
            LanguageDataSource{"http://x/", 4, std::string(64, 'a')},
            [this](std::function<void()> body) { bodies_.push_back(std::move(body)); });
        test::FleaHostSetup setup;
        setup.helper = std::make_unique<HelperLink>(std::make_unique<test::RecordingPipe>(pipe_));
        setup.language_data = language_data_;
        host_ = test::make_flea_host(shell_, std::move(setup));
    }

    test::FakeShell shell_;
    NoNetwork* network_ = nullptr;
    int reads_ = 0;
    const std::shared_ptr<test::PipeRecord> pipe_ = std::make_shared<test::PipeRecord>();
    std::vector<std::function<void()>> bodies_;  // started, not yet run
    std::shared_ptr<const LanguageData> language_data_;
    std::shared_ptr<FleaHost> host_;
};

TEST_F(LanguageDataRuns, StartsWhileOneRunsStartNothingAndMakeItGoOnceMore) {
    for (int i = 0; i < 500; ++i) host_->start_language_data();
    ASSERT_EQ(bodies_.size(), 1u) << "one run, on one thread";
    EXPECT_TRUE(pipe_->lines().empty());

    // The run, then once more for the starts it missed: the disk is looked at afresh.
    bodies_.front()();
    EXPECT_EQ(reads_, 2);
    EXPECT_EQ(network_->requests, 0);
    ASSERT_EQ(pipe_->lines().size(), 2u);
    EXPECT_EQ(pipe_->lines()[0].rfind(R"({"t":"tessdata","dir":)", 0), 0u) << pipe_->lines()[0];
    EXPECT_EQ(pipe_->lines()[1], pipe_->lines()[0]);

    // Over: the next start is a run of its own, and only once.
    host_->start_language_data();
    ASSERT_EQ(bodies_.size(), 2u);
    bodies_.back()();
    EXPECT_EQ(reads_, 3);
    EXPECT_EQ(pipe_->lines().size(), 3u);
}

}  // namespace
}  // namespace pellora::flea_host
