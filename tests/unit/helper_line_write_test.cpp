// The write rule of the helper's input over a scripted pipe: all or nothing
// until the first byte, then a bounded wait for the rest of the line.
#include "flea_host/helper_input.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <string>
#include <thread>
#include <variant>

namespace pellora::flea_host {
namespace {

using namespace std::chrono_literals;

// Each write takes the next scripted count of bytes (all: the whole of what it
// is offered) or fails with the scripted text; past the script it takes nothing.
class ScriptedPipe : public ByteSink {
  public:
    struct All {};
    using Step = std::variant<std::size_t, All, std::string>;
    explicit ScriptedPipe(std::deque<Step> script) : script_(std::move(script)) {}
    Result<std::size_t> write_some(std::string_view bytes) override {
        if (script_.empty()) return std::size_t{0};
        const Step step = script_.front();
        script_.pop_front();
        if (const auto* error = std::get_if<std::string>(&step)) return fail(*error);
        const std::size_t n =
            std::holds_alternative<All>(step) ? bytes.size() : std::get<std::size_t>(step);
        taken.append(bytes.substr(0, n));
        return n;
    }
    void wait_writable(std::chrono::milliseconds limit) override {
        ++waits;
        std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(limit, 5ms));
    }
    int waits = 0;
    std::string taken;

  private:
    std::deque<Step> script_;
};

TEST(HelperLineWrite, ALineGoesWholeOrNotAtAllUntilItBeginsThenWithinItsLimit) {
    using Kind = WriteOutcome::Kind;
    using All = ScriptedPipe::All;
    const std::string line = "{\"t\":\"scan\"}\n";
    const std::string first = line.substr(0, 5);
    const struct {
        const char* name;
        std::deque<ScriptedPipe::Step> script;
        Kind kind;
        std::string error;
        std::string taken;
        int waits;  // -1: as many as fit in the limit
    } cases[] = {
        {"taken at once", {All{}}, Kind::written, "", line, 0},
        {"a full pipe",
         {std::size_t{0}, All{}},
         Kind::input_full,
         std::string(helper_input_full),
         "",
         0},
        {"a piece, a wait, the rest",
         {std::size_t{5}, std::size_t{0}, All{}},
         Kind::written,
         "",
         line,
         1},
        {"a piece, then no room",
         {std::size_t{5}},
         Kind::line_torn,
         std::string(helper_line_torn),
         first,
         -1},
        {"a broken pipe", {std::string("Broken pipe")}, Kind::failed, "Broken pipe", "", 0},
        {"broken within the line",
         {std::size_t{5}, std::string("Broken pipe")},
         Kind::failed,
         "Broken pipe",
         first,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPipe pipe(c.script);
        const auto started = std::chrono::steady_clock::now();
        const auto written = write_helper_line(pipe, line, 60ms);
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_EQ(written.kind(), c.kind);
        EXPECT_EQ(written.error(), c.error);
        EXPECT_EQ(pipe.taken, c.taken);
        if (c.waits >= 0) {
            EXPECT_EQ(pipe.waits, c.waits);
        } else {
            // Only a torn line waits out its limit.
            EXPECT_GE(took, 60ms);
            EXPECT_GT(pipe.waits, 1);
        }
    }
}

}  // namespace
}  // namespace pellora::flea_host
