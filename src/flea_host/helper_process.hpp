#pragma once
// Starting the helper as a child process with piped standard input and output.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>

#include "base/result.hpp"

namespace pellora::flea {

// What a write to the helper's input fails with when the helper has stopped
// reading and its pipe is full: nothing of the bytes was written.
inline constexpr std::string_view helper_input_full = "the helper is not reading its input";

// How long a write that has begun may wait for the pipe to finish a line, so
// that the helper never sees a torn one; and what it fails with after that.
inline constexpr auto helper_line_finish_limit = std::chrono::seconds(2);
inline constexpr std::string_view helper_line_torn = "the helper stopped reading within a line";

// The write end of the helper's standard input. Never blocks for long.
class ByteSink {
  public:
    virtual ~ByteSink() = default;
    // Writes every byte, or none with helper_input_full when the pipe is full.
    virtual Result<> write_all(std::string_view bytes) = 0;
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

}  // namespace pellora::flea
