#pragma once
// Per-platform pieces of process entry.
#include <optional>
#include <string>
#include <vector>

#include "helper/helper_main.hpp"

namespace pellora::platform {

// The process's arguments as UTF-8 text, program path first. An argument that
// is not valid text is passed as an empty string, so it matches no switch.
std::vector<std::string> command_line(int argc, char** argv);

// Everything the helper role uses from this platform.
helper::HelperEnvironment make_helper_environment();

// Runs the desktop shell until it exits; returns a description when it cannot start or run.
std::optional<std::string> run_shell(const std::vector<std::string>& args);

}  // namespace pellora::platform
