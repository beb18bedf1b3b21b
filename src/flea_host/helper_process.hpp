#pragma once
// Starting the helper as a child process with piped standard input and output.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/result.hpp"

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

// The write end of the helper's standard input. Never blocks for long.
class ByteSink {
  public:
    virtual ~ByteSink() = default;
    // Writes every byte, or none (input_full) when the pipe is full.
    virtual WriteOutcome write_all(std::string_view bytes) = 0;
};

// The read end of the helper's standard output.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Bytes read into `buffer`, 0 at end of stream. Interrupted reads are retried inside.
    virtual Result<std::size_t> read(std::span<char> buffer) = 0;
};

struct HelperProcess {
    std::unique_ptr<ByteSink> input;
    std::unique_ptr<ByteSource> output;
    // The process and its handles; released when this goes away (never kills it).
    std::shared_ptr<void> handles;
};

}  // namespace pellora::flea_host
