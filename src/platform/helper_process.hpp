#pragma once
// Starting the helper as a child process with piped standard input and output.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "flea/flea_state.hpp"

namespace pellora::platform {

// The read end of the helper's standard output.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Bytes read into `buffer` (0 at end of stream), or empty with `error` set.
    // Interrupted reads are retried inside.
    virtual std::optional<std::size_t> read(std::span<char> buffer, std::string& error) = 0;
};

struct HelperProcess {
    std::unique_ptr<flea::ByteSink> input;
    std::unique_ptr<ByteSource> output;
    // The process and its handles; released when this goes away (never kills it).
    std::shared_ptr<void> handles;
};

// Starts `exe` with `args` (not including the program path): standard input and
// output piped, standard error, working directory and environment inherited,
// no console window. Never through a shell.
std::optional<HelperProcess> spawn_helper(const std::filesystem::path& exe,
                                          const std::vector<std::string>& args, std::string& error);

}  // namespace pellora::platform
