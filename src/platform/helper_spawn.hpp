#pragma once
// Starting the helper as a child process with piped standard input and output.
#include <filesystem>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "flea_host/helper_process.hpp"

namespace pellora::platform {

// Starts `exe` with `args` (not including the program path): standard input and
// output piped, standard error, working directory and environment inherited,
// no console window. Never through a shell.
Result<flea_host::HelperProcess> spawn_helper(const std::filesystem::path& exe,
                                              const std::vector<std::string>& args);

}  // namespace pellora::platform
