#pragma once
// The helper reader thread: the helper's standard output, line by line.
#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

#include "flea_host/flea_host.hpp"
#include "flea_host/helper_process.hpp"

namespace pellora::flea {

// The longest line the helper writes is far shorter; a longer one is dropped.
inline constexpr std::size_t max_helper_line = 64 * 1024;

// Reads `source` in blocks and hands on each line without its LF (and without
// a CR right before it); bytes after the last LF at the end form a last line.
// A line longer than max_helper_line is dropped unread, with a word on
// standard error. Returns when the stream ends, a read fails or a line is not
// valid UTF-8.
void read_helper_lines(flea::ByteSource& source,
                       const std::function<void(std::string_view)>& on_line);

// How many lines the reader may route before it waits for the event loop to
// catch up: a helper that floods the shell is slowed, not queued without end.
inline constexpr int lines_per_loop_turn = 64;

// The thread's whole life: routes every line, then closes the pipe, emits
// flea:error "helperDead" once and releases the process handles.
void run_helper_reader(FleaHost& host, std::unique_ptr<flea::ByteSource> output,
                       std::shared_ptr<void> handles);

}  // namespace pellora::flea
