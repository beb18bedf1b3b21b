#pragma once
// What `--version` and `--help` print: the questions a user or a bug report
// asks first, answered without starting anything.
#include <string>

#include "app/config.hpp"

namespace pellora::app {

// The version, the origin the pages come from, and the platform of this build.
std::string version_text(const AppConfig& config);

// How to run the program, and every switch it knows.
std::string help_text(const AppConfig& config);

}  // namespace pellora::app
