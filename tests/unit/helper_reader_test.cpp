#include "flea_host/helper_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "flea_host/flea_events.hpp"
#include "flea_host/flea_state.hpp"
#include "support/fake_shell.hpp"
#include "support/flea_host_fixture.hpp"

namespace pellora::flea {
namespace {

// Hands out the scripted blocks one read at a time; std::nullopt is a read error.
class ScriptedSource : public flea::ByteSource {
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

TEST(ReadHelperLines, LongLineAcrossManyBlocks) {
    const std::string long_line(100000, 'x');
    std::deque<std::optional<std::string>> blocks;
    const std::string stream = long_line + "\nfocus A\n";
    for (std::size_t i = 0; i < stream.size(); i += 3000) blocks.push_back(stream.substr(i, 3000));
    ScriptedSource source(blocks);
    std::vector<std::string> lines;
    read_helper_lines(source, [&](std::string_view line) { lines.emplace_back(line); });
    EXPECT_EQ(lines, (std::vector<std::string>{long_line, "focus A"}));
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
    FleaSettings settings;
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
}  // namespace pellora::flea
