#pragma once
// The helper's two pipe ends. Both end the whole process with status 0 when
// their pipe is lost, as the shell expects.
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>

#include "helper/channel.hpp"

namespace pellora::helper {

// Writes each queued line plus LF to standard output until the queue closes.
void run_writer(Receiver<std::string> lines);

// Hands each line of `in`, without its LF and a CR before it, to `on_line`, up to
// the end of input, a read error or a line that is not UTF-8. A line longer than
// wire::max_line_bytes is dropped with one "flea:" line on `err` that counts them,
// and reading goes on after its LF.
void read_lines(std::FILE* in, const std::function<void(const std::string&)>& on_line,
                std::ostream& err);

// read_lines on standard input, then ends the process.
[[noreturn]] void run_stdin_reader(const std::function<void(const std::string&)>& on_line);

[[noreturn]] void end_process_quietly();

}  // namespace pellora::helper
