#include "flea_host/helper_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "flea_host/flea_events.hpp"
#include "flea_host/flea_state.hpp"
#include "support/fake_shell.hpp"
#include "support/flea_host_fixture.hpp"

namespace pellora::flea_host {
namespace {

// Hands out the scripted blocks one read at a time; std::nullopt is a read error.
class ScriptedSource : public flea_host::ByteSource {
  public:
    explicit ScriptedSource(std::deque<std::optional<std::string>> blocks,
                            std::function<void()> on_close = {})
        : blocks_(std::move(blocks)), on_close_(std::move(on_close)) {}
    ~ScriptedSource() override {
        if (on_close_) on_close_();
    }
    Result<std::size_t> read(std::span<char> buffer) override {
        if (blocks_.empty()) return std::size_t{0};
        auto& front = blocks_.front();
        if (!front) {
            blocks_.pop_front();
            return fail("Input/output error");
        }
        const std::size_t n = std::min(buffer.size(), front->size());
        std::memcpy(buffer.data(), front->data(), n);
        front->erase(0, n);
        if (front->empty()) blocks_.pop_front();
        return n;
    }

  private:
    std::deque<std::optional<std::string>> blocks_;
    std::function<void()> on_close_;
};

struct ReadCase {
    const char* name;
    std::deque<std::optional<std::string>> blocks;
    std::vector<std::string> lines;
};

TEST(ReadHelperLines, Table) {
    const std::vector<ReadCase> cases = {
        {"blocks split mid-line",
         {"fo", "cus A\nall", " C\nfl", "oor up\n"},
         {"focus A", "all C", "floor up"}},
        {"CR LF and a last line without LF",
         {"all C\r\n{\"t\":\"cycle\"}\r\nlast"},
         {"all C", "{\"t\":\"cycle\"}", "last"}},
        {"a CR is dropped only right before LF", {"a\r\r\nb\rc\n"}, {"a\r", "b\rc"}},
        {"a CR LF split across blocks", {"x\r", "\ny"}, {"x", "y"}},
        {"a character split across blocks", {"focus\xC2", "\xA0Z\n"}, {"focus\xC2\xA0Z"}},
        {"empty lines are lines", {"\n\n"}, {"", ""}},
        {"nothing at all", {}, {}},
        {"invalid UTF-8 ends the reading", {"ok\n\xFF\nnever\n"}, {"ok"}},
        {"an overlong form ends it too", {"ok\n\xC0\x80\nnever"}, {"ok"}},
        {"invalid last line without LF", {"ok\n\xE2\x82"}, {"ok"}},
        {"a read error ends it, dropping the partial line",
         {"x\npart", std::nullopt, "y\n"},
         {"x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedSource source(c.blocks);
        std::vector<std::string> lines;
        read_helper_lines(source, [&](std::string_view line) { lines.emplace_back(line); });
        EXPECT_EQ(lines, c.lines);
    }
}

// The stream cut into blocks of `size` bytes.
std::deque<std::optional<std::string>> blocks_of(const std::string& stream, std::size_t size) {
    std::deque<std::optional<std::string>> blocks;
    for (std::size_t i = 0; i < stream.size(); i += size) blocks.push_back(stream.substr(i, size));
    return blocks;
}

TEST(ReadHelperLines, LongLinesUpToTheCapAcrossManyBlocks) {
    const std::string longest(max_helper_line, 'x');
    ScriptedSource source(blocks_of(longest + "\r\nfocus A\n", 3000));
    std::vector<std::string> lines;
    read_helper_lines(source, [&](std::string_view line) { lines.emplace_back(line); });
    EXPECT_EQ(lines, (std::vector<std::string>{longest, "focus A"}));
}

// A flooding helper's over-long lines are dropped as they come, without holding
// them: the lines around them still arrive, and each drop is reported.
TEST(ReadHelperLines, OverLongLinesAreDroppedAndTheRestArrives) {
    const std::string over(max_helper_line + 1, 'y');
    const std::string huge(20 * max_helper_line, 'z');
    for (const std::size_t block : {std::size_t{1000}, std::size_t{8192}, max_helper_line * 3}) {
        SCOPED_TRACE(block);
        ScriptedSource source(
            blocks_of("focus A\n" + over + "\nall B\n" + huge + "\n" + huge + "\nfocus C", block));
        std::vector<std::string> lines;
        ::testing::internal::CaptureStderr();
        read_helper_lines(source, [&](std::string_view line) { lines.emplace_back(line); });
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(lines, (std::vector<std::string>{"focus A", "all B", "focus C"}));
        const std::string report = "flea: dropped a helper line of more than 65536 bytes\n";
        EXPECT_EQ(said, report + report + report);
    }
}

// The reader waits for the loop every few lines, so a helper that floods the
// shell is held back instead of filling the loop's queue.
TEST(RunHelperReader, WaitsForTheLoopInsteadOfQueueingWithoutEnd) {
    test::FakeShell shell(test::FakeShell::Loop::own_thread);
    std::promise<void> release;
    shell.run_on_loop([opened = release.get_future().share()] { opened.wait(); });
    // One chord line per read, counted.
    class Flood : public flea_host::ByteSource {
      public:
        explicit Flood(std::atomic<int>& reads) : reads_(reads) {}
        Result<std::size_t> read(std::span<char> buffer) override {
            if (++reads_ > 10 * lines_per_loop_turn) return std::size_t{0};
            const std::string_view line = "focus A\n";
            std::memcpy(buffer.data(), line.data(), line.size());
            return line.size();
        }

      private:
        std::atomic<int>& reads_;
    };
    std::atomic<int> reads = 0;
    auto source = std::make_unique<Flood>(reads);
    std::thread reader(
        [&] { run_helper_reader(*test::make_flea_host(shell), std::move(source), nullptr); });
    // With the loop busy the reader stops at its first turn.
    ASSERT_TRUE(shell.wait_until([&] { return reads >= lines_per_loop_turn; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(reads, lines_per_loop_turn);
    release.set_value();
    reader.join();
    EXPECT_EQ(shell.events_named("hotkey:chord").size(), 10u * lines_per_loop_turn);
}

TEST(RunHelperReader, RoutesLinesThenReportsOneDeadHelperAndReleasesInOrder) {
    for (const bool invalid : {false, true}) {
        SCOPED_TRACE(invalid ? "invalid UTF-8" : "end of stream");
        test::FakeShell shell;
        std::vector<std::string> order;
        auto dead_count = [&shell] { return shell.events_named(event_error).size(); };
        auto source = std::make_unique<ScriptedSource>(
            std::deque<std::optional<std::string>>{std::string("toggle B 7\n") +
                                                   (invalid ? "\xFF\n" : "") + "focus C\r\n"},
            [&] { order.push_back("closed with " + std::to_string(dead_count()) + " errors"); });
        struct Handles {
            std::function<void()> on_release;
            ~Handles() { on_release(); }
        };
        auto handles = std::make_shared<Handles>();
        handles->on_release = [&] {
            order.push_back("released with " + std::to_string(dead_count()) + " errors");
        };
        run_helper_reader(*test::make_flea_host(shell), std::move(source), std::move(handles));

        std::vector<test::EmittedEvent> expected = {
            {"*", "hotkey:chord", R"({"kind":"toggle","letter":"B","number":7})"}};
        if (!invalid) {
            expected.push_back({"*", "hotkey:chord", R"({"kind":"focus","letter":"C"})"});
        }
        expected.push_back({"*", "flea:error",
                            R"({"kind":"helperDead","message":"The hotkey helper stopped. )"
                            R"(Restart Pellora to bring it back."})"});
        EXPECT_EQ(shell.events(), expected);
        EXPECT_EQ(order,
                  (std::vector<std::string>{"closed with 0 errors", "released with 1 errors"}));
    }
}

// Once the shell's loop has ended, a line that needs the loop ends the reading
// without a failure report or a dead-helper event.
TEST(RunHelperReader, StopsQuietlyOnceTheShellHasEnded) {
    test::FakeShell shell(test::FakeShell::Loop::ended);
    wire::FleaSettings settings;
    settings.enabled = true;
    const auto host = test::make_flea_host(shell, {settings, nullptr, {}, {}});
    bool closed = false;
    auto source = std::make_unique<ScriptedSource>(
        std::deque<std::optional<std::string>>{
            R"({"t":"scan","id":3,"text":"Salewa","confidence":87,"rect":[812,430,260,96],)"
            R"("cursor":[1000,500],"fallback":false,"source":"hover"})"
            "\nfocus C\n"},
        [&] { closed = true; });
    ::testing::internal::CaptureStderr();
    run_helper_reader(*host, std::move(source), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(closed);
    EXPECT_EQ(shell.events(), std::vector<test::EmittedEvent>{});
}

}  // namespace
}  // namespace pellora::flea_host
