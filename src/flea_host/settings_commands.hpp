#pragma once
// flea_get_settings and flea_set_settings.
#include "desktop/command.hpp"
#include "flea_host/flea_host.hpp"

namespace pellora::flea {

desktop::CommandOutcome flea_get_settings(FleaHost& host);

// File first, then memory, helper, overlay, language data and the pages; a failed
// save changes nothing.
desktop::CommandOutcome flea_set_settings(FleaHost& host, const FleaSettings& settings);

}  // namespace pellora::flea
