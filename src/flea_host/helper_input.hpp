#pragma once
// Whole lines to the helper's input: all or nothing until the first byte is
// written, then a bounded wait for the rest, so the helper never reads a torn
// line and a helper that stops reading never holds the shell up.
#include <chrono>
#include <string>
#include <string_view>

#include "flea_host/helper_process.hpp"

namespace pellora::flea_host {

// What a write to the helper's input fails with when the helper has stopped
// reading and its pipe is full: nothing of the bytes was written.
inline constexpr std::string_view helper_input_full = "the helper is not reading its input";

// How long a write that has begun may wait for the pipe to finish a line, so
// that the helper never sees a torn one; and what it fails with after that.
inline constexpr auto helper_line_finish_limit = std::chrono::seconds(2);
inline constexpr std::string_view helper_line_torn = "the helper stopped reading within a line";

// How a write to the helper's input ended. Callers act on the kind; the text
// is for people.
class WriteOutcome {
  public:
    enum class Kind { written, input_full, line_torn, failed };

    WriteOutcome() = default;  // written
    static WriteOutcome input_full() { return {Kind::input_full, std::string(helper_input_full)}; }
    static WriteOutcome line_torn() { return {Kind::line_torn, std::string(helper_line_torn)}; }
    static WriteOutcome failed(std::string error) { return {Kind::failed, std::move(error)}; }

    Kind kind() const { return kind_; }
    explicit operator bool() const { return kind_ == Kind::written; }
    // Why it failed; empty when written.
    const std::string& error() const { return error_; }

  private:
    WriteOutcome(Kind kind, std::string error) : kind_(kind), error_(std::move(error)) {}
    Kind kind_ = Kind::written;
    std::string error_;
};

// Writes `line` to `sink` by the rule above; `finish_limit` bounds the wait
// once the line has begun.
WriteOutcome write_helper_line(ByteSink& sink, std::string_view line,
                               std::chrono::milliseconds finish_limit = helper_line_finish_limit);

}  // namespace pellora::flea_host
