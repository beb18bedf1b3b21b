#include "flea_host/flea_state.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace pellora::flea_host {
namespace {

// Takes each write in small pieces, letting other threads in between pieces,
// so only the link's own lock can keep lines whole.
class TricklingSink : public ByteSink {
  public:
    explicit TricklingSink(std::string& out, std::mutex& out_mutex)
        : out_(out), out_mutex_(out_mutex) {}
    Result<std::size_t> write_some(std::string_view bytes) override {
        const std::size_t n = std::min<std::size_t>(3, bytes.size());
        {
            std::lock_guard lock(out_mutex_);
            out_.append(bytes.substr(0, n));
        }
        std::this_thread::yield();
        return n;
    }
    void wait_writable(std::chrono::milliseconds) override {}

  private:
    std::string& out_;
    std::mutex& out_mutex_;
};

// Counts the lines it is given (a line's first write), and takes each as its mode says.
class ScriptedSink : public ByteSink {
  public:
    enum class Mode { fail, throw_once, full_once, torn_once, full_until_told };
    explicit ScriptedSink(Mode mode) : mode_(mode) {}
    Result<std::size_t> write_some(std::string_view bytes) override {
        if (within_line_) return std::size_t{0};  // torn_once: nothing more of that line
        ++writes;
        if (mode_ == Mode::throw_once && writes == 1) throw std::runtime_error("torn");
        if (mode_ == Mode::full_once) return writes == 1 ? 0 : bytes.size();
        if (mode_ == Mode::full_until_told) return full ? 0 : bytes.size();
        if (mode_ == Mode::torn_once && writes == 1) {
            within_line_ = true;
            return std::size_t{1};
        }
        return fail("Broken pipe");
    }
    void wait_writable(std::chrono::milliseconds) override {}
    int writes = 0;
    bool full = true;

  private:
    Mode mode_;
    bool within_line_ = false;
};

TEST(FleaState, TwoWritingThreadsNeverInterleaveALine) {
    std::string out;
    std::mutex out_mutex;
    FleaState state(wire::FleaSettings{},
                    std::make_unique<HelperLink>(std::make_unique<TricklingSink>(out, out_mutex)));
    const std::string config_line =
        R"({"t":"config","enabled":true,"autoHover":false,"hoverDelayMs":180,"scanVk":112,)"
        R"("anchor":"cursor","offsetX":18,"offsetY":18})";
    const std::string tessdata_line =
        R"({"t":"tessdata","dir":"/home/u/.config/Pellora/tessdata"})";
    constexpr int rounds = 200;
    wire::FleaSettings enabled;
    enabled.enabled = true;
    std::thread a([&] {
        for (int i = 0; i < rounds; ++i) state.send_to_helper(wire::HostConfig{enabled});
    });
    std::thread b([&] {
        for (int i = 0; i < rounds; ++i) {
            state.send_to_helper(wire::HostTessdata{"/home/u/.config/Pellora/tessdata"});
        }
    });
    a.join();
    b.join();
    std::istringstream lines(out);
    int configs = 0, tessdatas = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line == config_line) {
            ++configs;
        } else if (line == tessdata_line) {
            ++tessdatas;
        } else {
            ADD_FAILURE() << "mixed line: " << line;
        }
    }
    EXPECT_EQ(configs, rounds);
    EXPECT_EQ(tessdatas, rounds);
    EXPECT_EQ(out.back(), '\n');
}

TEST(HelperLink, WriteFailureGoesBackToTheCaller) {
    auto sink = std::make_unique<ScriptedSink>(ScriptedSink::Mode::fail);
    auto* raw = sink.get();
    HelperLink link(std::move(sink));
    EXPECT_EQ(link.write_line(wire::HostScan{}).error(), "Broken pipe");
    // A failed write does not poison the link: the next one is tried.
    EXPECT_EQ(link.write_line(wire::HostScan{}).error(), "Broken pipe");
    EXPECT_EQ(raw->writes, 2);
}

// A helper that stopped reading costs the message, said on standard error, and
// nothing more; a line torn in the middle spoils every line after it.
TEST(HelperLink, AFullPipeDropsOneMessageATornLinePoisons) {
    auto full = std::make_unique<ScriptedSink>(ScriptedSink::Mode::full_once);
    HelperLink after_full(std::move(full));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(after_full.write_line(wire::HostScan{}).error(), helper_input_full);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "flea: the helper is not reading its input; a message to it was dropped\n");
    EXPECT_TRUE(after_full.write_line(wire::HostScan{}));

    auto torn = std::make_unique<ScriptedSink>(ScriptedSink::Mode::torn_once);
    auto* raw = torn.get();
    HelperLink after_torn(std::move(torn), std::chrono::milliseconds(50));
    EXPECT_EQ(after_torn.write_line(wire::HostScan{}).error(), helper_line_torn);
    EXPECT_EQ(after_torn.write_line(wire::HostScan{}).error(), "helper stdin poisoned");
    EXPECT_EQ(raw->writes, 1);
}

// A helper that ignores its input for a while costs one line when the first
// message is dropped and one with the count when the run ends: by a message that
// goes through, or by the link's end.
TEST(HelperLink, ARunOfDroppedMessagesIsReportedOnceWithItsCount) {
    const std::string first =
        "flea: the helper is not reading its input; a message to it was dropped\n";
    const auto counted = [](int n) {
        return "flea: " + std::to_string(n) +
               " messages to the helper were dropped while it was not reading its input\n";
    };
    auto sink = std::make_unique<ScriptedSink>(ScriptedSink::Mode::full_until_told);
    auto* raw = sink.get();
    auto link = std::make_unique<HelperLink>(std::move(sink));
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 5000; ++i) EXPECT_FALSE(link->write_line(wire::HostScan{}));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), first);

    raw->full = false;
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(link->write_line(wire::HostScan{}));
    EXPECT_TRUE(link->write_line(wire::HostScan{}));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), counted(5000));

    // A run of one says nothing more; a run cut short by the link's end gives its count.
    raw->full = true;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(link->write_line(wire::HostScan{}));
    raw->full = false;
    EXPECT_TRUE(link->write_line(wire::HostScan{}));
    raw->full = true;
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(link->write_line(wire::HostScan{}));
    link.reset();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), first + first + counted(3));
}

TEST(HelperLink, AWriterThatDiedHoldingTheLockPoisonsIt) {
    auto sink = std::make_unique<ScriptedSink>(ScriptedSink::Mode::throw_once);
    auto* raw = sink.get();
    HelperLink link(std::move(sink));
    EXPECT_THROW((void)link.write_line(wire::HostScan{}), std::runtime_error);
    EXPECT_EQ(link.write_line(wire::HostScan{}).error(), "helper stdin poisoned");
    EXPECT_EQ(raw->writes, 1);
}

TEST(FleaState, SendSwallowsEveryFailure) {
    FleaState none(wire::FleaSettings{}, nullptr);
    EXPECT_FALSE(none.has_helper());
    EXPECT_NO_THROW(none.send_to_helper(wire::HostScan{}));

    auto sink = std::make_unique<ScriptedSink>(ScriptedSink::Mode::throw_once);
    auto* raw = sink.get();
    FleaState state(wire::FleaSettings{}, std::make_unique<HelperLink>(std::move(sink)));
    EXPECT_TRUE(state.has_helper());
    EXPECT_NO_THROW(state.send_to_helper(wire::HostScan{}));
    EXPECT_NO_THROW(state.send_to_helper(wire::HostScan{}));
    EXPECT_EQ(raw->writes, 1);  // poisoned after the throw: nothing more is written
}

TEST(FleaState, SettingsAreCopiedInAndOut) {
    wire::FleaSettings s;
    s.offset_x = -4;
    FleaState state(s, nullptr);
    EXPECT_EQ(state.settings(), s);
    s.enabled = true;
    state.set_settings(s);
    EXPECT_EQ(state.settings(), s);
}

}  // namespace
}  // namespace pellora::flea_host
