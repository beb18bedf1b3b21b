#pragma once
// The two roles of the one executable, each put together from this platform's parts.
#include <span>
#include <string>
#include <vector>

#include "app/config.hpp"
#include "base/result.hpp"

namespace pellora::app {

// The helper role. Returns when its input hooks end; a lost pipe ends the
// process from the thread that saw it.
void run_helper_role(std::span<const std::string> args);

// The desktop shell until it exits; fails when it cannot start or run.
Result<> run_shell_role(const std::vector<std::string>& args, const AppConfig& config);

// Picks the role from `args` and runs it with `config`; the process's exit status
// (the helper role ends the process itself).
int run_role(const std::vector<std::string>& args, const AppConfig& config);

}  // namespace pellora::app
