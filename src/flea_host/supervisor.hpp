#pragma once
// Starting the helper and keeping the shell's side of it.
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "desktop/shell.hpp"
#include "flea_host/helper_process.hpp"
#include "wire/settings.hpp"

namespace pellora::flea {

struct SupervisorDeps {
    // Full path of the running executable, or nothing with `error` set.
    std::function<std::optional<std::filesystem::path>(std::string& error)> current_executable;
    // platform::spawn_helper, or a stand-in.
    std::function<std::optional<flea::HelperProcess>(
        const std::filesystem::path&, const std::vector<std::string>&, std::string& error)>
        spawn;
    // Starts one language-data run without waiting for it.
    std::function<void(app::Shell&)> start_language_data;
    // Runs `body` on a new detached thread; false with `error` set when no
    // thread can be made. Empty: a std::thread.
    std::function<bool(std::function<void()> body, std::string& error)> start_thread;
};

// The helper's arguments: "--hotkey-helper", then "--flea-debug" when some
// argument of the shell's command line is exactly that.
std::vector<std::string> helper_arguments(std::span<const std::string> shell_args);

// The start-up hook's flea part: starts the helper, sends it the settings,
// registers FleaState, starts the reader, and with the tooltip enabled creates
// the overlay and starts a language-data run. Never fails; without a helper the
// shell runs on and says why on standard error.
void start_flea_host(app::Shell& shell, std::span<const std::string> shell_args,
                     FleaSettings loaded, const SupervisorDeps& deps);

// Page command: asks the helper for a scan; the outcome comes as page events.
app::CommandOutcome flea_scan_now(app::Shell& shell);

}  // namespace pellora::flea
