#pragma once
// The running process as this platform sees it.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace pellora::platform {

// Called first in main: on Windows, libraries loaded by name come from the system
// folder only from then on, never from the executable's folder, where a planted
// copy could wait (the executable imports only the system's known DLLs). Nothing
// to do on Linux.
void limit_library_search();

// The process's arguments as UTF-8 text, program path first. An argument that
// is not valid text is passed as an empty string, so it matches no switch.
std::vector<std::string> command_line(int argc, char** argv);

// Full path of the running executable, or the reason it cannot be found.
Result<std::filesystem::path> current_executable();

// Prints `text` (UTF-8, "\n" line ends) where the user who started the program
// reads it: standard output, or on Windows, when that leads nowhere, the console
// the program was started from (a GUI program gets no console of its own, so
// `pellora --version` typed in one would otherwise print nothing). False when the
// text could not be written.
bool print_to_terminal(std::string_view text);

}  // namespace pellora::platform
