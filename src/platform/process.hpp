#pragma once
// The running process as this platform sees it.
#include <filesystem>
#include <string>
#include <vector>

#include "base/result.hpp"

namespace pellora::platform {

// The process's arguments as UTF-8 text, program path first. An argument that
// is not valid text is passed as an empty string, so it matches no switch.
std::vector<std::string> command_line(int argc, char** argv);

// Full path of the running executable, or the reason it cannot be found.
Result<std::filesystem::path> current_executable();

// Makes standard output and error reach the console this process was started
// from when they lead nowhere: a Windows GUI program gets no console of its own,
// so `pellora --version` typed in one would print nothing. Redirected streams
// stay as they are. Nothing to do on Linux.
void attach_parent_console();

}  // namespace pellora::platform
