#pragma once
// What the shell does with each line its helper writes.
#include <string_view>

#include "flea_host/flea_host.hpp"

namespace pellora::flea_host {

// Classifies one line (without its LF) and acts on it: a HelperMsg becomes page
// events and overlay actions, any other line is a chord line. Runs on the
// helper reader thread; window work hops to the event loop.
void route_helper_line(FleaHost& host, std::string_view line);

}  // namespace pellora::flea_host
