#pragma once
#include "app/shell.hpp"

namespace pellora::flea {

// Starts one language-data run in the background and returns at once. On success
// the directory goes to the helper; on failure the pages get flea:error.
void start_language_data_run(app::Shell& shell);

}  // namespace pellora::flea
