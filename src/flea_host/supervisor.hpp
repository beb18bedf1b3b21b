#pragma once
// Starting the helper and keeping the shell's side of it.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "flea_host/flea_host.hpp"
#include "flea_host/helper_process.hpp"
#include "wire/settings.hpp"

namespace pellora::flea_host {

struct SupervisorDeps {
    // Full path of the running executable.
    std::function<Result<std::filesystem::path>()> current_executable;
    // platform::spawn_helper, or a stand-in.
    std::function<Result<HelperProcess>(const std::filesystem::path&,
                                        const std::vector<std::string>&)>
        spawn;
    // Runs `body` on a new detached thread; fails when no thread can be made.
    // Empty: a std::thread.
    std::function<Result<>(std::function<void()> body)> start_thread;
};

// The helper's arguments: "--hotkey-helper", then "--flea-debug" when some
// argument of the shell's command line is exactly that.
std::vector<std::string> helper_arguments(std::span<const std::string> shell_args);

// The start-up hook's flea part: starts the helper, sends it the settings,
// makes the host, starts the reader, and with the tooltip enabled creates the
// overlay and starts a language-data run. Never fails; without a helper the
// shell runs on and says why on standard error.
std::shared_ptr<FleaHost> start_flea_host(FleaHostParts parts,
                                          std::span<const std::string> shell_args,
                                          wire::FleaSettings loaded, const SupervisorDeps& deps);

}  // namespace pellora::flea_host
