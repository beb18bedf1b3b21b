#pragma once
// The helper reader thread: the helper's standard output, line by line.
#include <memory>

#include "flea_host/flea_host.hpp"
#include "flea_host/helper_lines.hpp"
#include "flea_host/helper_process.hpp"

namespace pellora::flea {

// The thread's whole life: routes every line, then closes the pipe, emits
// flea:error "helperDead" once and releases the process handles.
void run_helper_reader(FleaHost& host, std::unique_ptr<flea::ByteSource> output,
                       std::shared_ptr<void> handles);

}  // namespace pellora::flea
