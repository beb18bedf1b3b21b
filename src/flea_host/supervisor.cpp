#include "flea_host/supervisor.hpp"

#include <algorithm>
#include <cstdio>
#include <future>
#include <memory>
#include <system_error>
#include <thread>

#include "flea_host/flea_state.hpp"
#include "flea_host/helper_reader.hpp"
#include "flea_host/overlay.hpp"
#include "wire/command_line.hpp"

namespace pellora::flea {
namespace {

bool start_detached(std::function<void()> body, std::string& error) {
    try {
        std::thread(std::move(body)).detach();
        return true;
    } catch (const std::system_error& e) {
        error = e.what();
        return false;
    }
}

// What the reader thread takes over. It waits for `go`, so FleaState is
// registered before the first line is handled.
struct ReaderTask {
    std::unique_ptr<flea::ByteSource> output;
    std::shared_ptr<void> handles;
    std::promise<void> go;
};

struct StartedHelper {
    std::unique_ptr<HelperLink> link;
    std::shared_ptr<ReaderTask> reader;
};

// Nothing (with the reason on standard error) when the run goes on without a helper.
std::optional<StartedHelper> start_helper(app::Shell& shell,
                                          std::span<const std::string> shell_args,
                                          const FleaSettings& settings,
                                          const SupervisorDeps& deps) {
    std::string error = "not available";
    const auto exe = deps.current_executable ? deps.current_executable(error) : std::nullopt;
    if (!exe) {
        std::fprintf(stderr, "hotkey: cannot find current exe: %s\n", error.c_str());
        return std::nullopt;
    }
    error = "not available";
    auto process =
        deps.spawn ? deps.spawn(*exe, helper_arguments(shell_args), error) : std::nullopt;
    if (!process) {
        std::fprintf(stderr, "hotkey: failed to spawn helper: %s\n", error.c_str());
        return std::nullopt;
    }
    StartedHelper started;
    started.link = std::make_unique<HelperLink>(std::move(process->input));
    // The first line the helper receives; a failed write is ignored.
    (void)started.link->write_line(protocol::HostConfig{settings});

    auto task = std::make_shared<ReaderTask>();
    task->output = std::move(process->output);
    task->handles = std::move(process->handles);
    auto body = [&shell, task, go = task->go.get_future().share()] {
        go.wait();
        run_helper_reader(shell, std::move(task->output), std::move(task->handles));
    };
    const bool thread_started =
        deps.start_thread ? deps.start_thread(body, error) : start_detached(body, error);
    if (!thread_started) {
        // An unread helper is no helper: closing its input lets it end by itself.
        std::fprintf(stderr, "hotkey: cannot start the helper reader: %s\n", error.c_str());
        started.link.reset();
        return std::nullopt;
    }
    started.reader = std::move(task);
    return started;
}

}  // namespace

std::vector<std::string> helper_arguments(std::span<const std::string> shell_args) {
    std::vector<std::string> args{std::string(wire::hotkey_helper_switch)};
    if (wire::has_switch(shell_args, wire::flea_debug_switch)) {
        args.emplace_back(wire::flea_debug_switch);
    }
    return args;
}

void start_flea_host(app::Shell& shell, std::span<const std::string> shell_args,
                     FleaSettings loaded, const SupervisorDeps& deps) {
    auto started = start_helper(shell, shell_args, loaded, deps);
    std::unique_ptr<HelperLink> link;
    if (started) link = std::move(started->link);
    shell.manage(std::make_shared<FleaState>(loaded, std::move(link)));
    if (started) {
        started->reader->go.set_value();
        started->reader.reset();
    }
    if (loaded.enabled) {
        if (const auto error = ensure_overlay(shell)) {
            std::fprintf(stderr, "flea: cannot create overlay: %s\n", error->c_str());
        }
        if (deps.start_language_data) deps.start_language_data(shell);
    }
}

app::CommandOutcome flea_scan_now(app::Shell& shell) {
    if (const auto state = shell.state<FleaState>()) state->send_to_helper(protocol::HostScan{});
    return app::CommandOutcome::ok();
}

}  // namespace pellora::flea
