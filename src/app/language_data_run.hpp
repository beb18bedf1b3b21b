#pragma once
#include "app/config.hpp"
#include "desktop/shell.hpp"

namespace pellora::app {

// Starts one language-data run in the background and returns at once. On success
// the directory goes to the helper; on failure the pages get flea:error.
void start_language_data_run(Shell& shell, const AppConfig& config);

}  // namespace pellora::app
