#pragma once
// The helper's standard output cut into lines, apart from what is done with them.
#include <cstddef>
#include <functional>
#include <string_view>

#include "flea_host/helper_process.hpp"
#include "wire/protocol.hpp"

namespace pellora::flea_host {

inline constexpr std::size_t max_helper_line = wire::max_line_bytes;

// Reads `source` in blocks and hands on each line without its LF (and without
// a CR right before it); bytes after the last LF at the end form a last line.
// A line longer than max_helper_line is dropped unread, with a word on
// standard error. Returns when the stream ends, a read fails or a line is not
// valid UTF-8.
void read_helper_lines(flea_host::ByteSource& source,
                       const std::function<void(std::string_view)>& on_line);

}  // namespace pellora::flea_host
