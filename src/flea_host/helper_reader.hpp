#pragma once
// The helper reader thread: the helper's standard output, line by line.
#include <functional>
#include <memory>
#include <string_view>

#include "flea_host/flea_host.hpp"
#include "flea_host/helper_process.hpp"

namespace pellora::flea {

// Reads `source` in blocks and hands on each line without its LF (and without
// a CR right before it); bytes after the last LF at the end form a last line.
// Returns when the stream ends, a read fails or a line is not valid UTF-8.
void read_helper_lines(flea::ByteSource& source,
                       const std::function<void(std::string_view)>& on_line);

// The thread's whole life: routes every line, then closes the pipe, emits
// flea:error "helperDead" once and releases the process handles.
void run_helper_reader(FleaHost& host, std::unique_ptr<flea::ByteSource> output,
                       std::shared_ptr<void> handles);

}  // namespace pellora::flea
