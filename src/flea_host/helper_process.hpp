#pragma once
// Starting the helper as a child process with piped standard input and output.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>

#include "base/result.hpp"

namespace pellora::flea {

// The write end of the helper's standard input.
class ByteSink {
  public:
    virtual ~ByteSink() = default;
    // Writes every byte.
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
