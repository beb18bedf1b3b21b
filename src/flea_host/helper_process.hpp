#pragma once
// Starting the helper as a child process with piped standard input and output.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <string_view>

namespace pellora::flea {

// The write end of the helper's standard input.
class ByteSink {
  public:
    virtual ~ByteSink() = default;
    // Writes every byte or returns the failure's description.
    virtual std::optional<std::string> write_all(std::string_view bytes) = 0;
};

// The read end of the helper's standard output.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Bytes read into `buffer` (0 at end of stream), or empty with `error` set.
    // Interrupted reads are retried inside.
    virtual std::optional<std::size_t> read(std::span<char> buffer, std::string& error) = 0;
};

struct HelperProcess {
    std::unique_ptr<ByteSink> input;
    std::unique_ptr<ByteSource> output;
    // The process and its handles; released when this goes away (never kills it).
    std::shared_ptr<void> handles;
};

}  // namespace pellora::flea
