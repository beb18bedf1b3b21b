#pragma once
// The helper reader thread: the helper's standard output, line by line.
#include <memory>

#include "flea_host/flea_host.hpp"
#include "flea_host/helper_lines.hpp"
#include "flea_host/helper_process.hpp"

namespace pellora::flea_host {

// How many lines the reader may route before it waits for the event loop to
// catch up: a helper that floods the shell is slowed, not queued without end.
inline constexpr int lines_per_loop_turn = 64;

// The thread's whole life: routes every line, then closes the pipe, emits
// flea:error "helperDead" once and releases the process handles.
void run_helper_reader(FleaHost& host, std::unique_ptr<flea_host::ByteSource> output,
                       std::shared_ptr<void> handles);

}  // namespace pellora::flea_host
