#pragma once
// The helper as a child process: its piped standard input and output as the
// platform offers them, and its handles.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace pellora::flea_host {

// The write end of the helper's standard input. Never blocks: how whole lines
// are written over it is write_helper_line's (flea_host/helper_input.hpp).
class ByteSink {
  public:
    virtual ~ByteSink() = default;
    // Writes what the pipe takes now, maybe nothing; the count written. A piece
    // up to the system's atomic size goes whole or not at all.
    virtual Result<std::size_t> write_some(std::string_view bytes) = 0;
    // Waits until the pipe may take more, or `limit` has passed.
    virtual void wait_writable(std::chrono::milliseconds limit) = 0;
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
