#pragma once
#include <memory>
#include "app/config.hpp"

#include "flea_host/flea_host.hpp"

namespace pellora::app {

// Starts one language-data run in the background and returns at once. On success
// the directory goes to the helper; on failure the pages get flea:error.
void start_language_data_run(std::shared_ptr<flea::FleaHost> host, const AppConfig& config);

}  // namespace pellora::app
