#include "flea_host/supervisor.hpp"

#include <cstdio>
#include <system_error>
#include <thread>

#include "flea_host/helper_reader.hpp"
#include "flea_host/overlay.hpp"
#include "wire/command_line.hpp"

namespace pellora::flea_host {
namespace {

Result<> start_detached(std::function<void()> body) {
    try {
        std::thread(std::move(body)).detach();
        return {};
    } catch (const std::system_error& e) {
        return fail(e.what());
    }
}

// Nothing (with the reason on standard error) when the run goes on without a helper.
std::optional<HelperProcess> spawn(std::span<const std::string> shell_args,
                                   const SupervisorDeps& deps) {
    const auto exe = deps.current_executable ? deps.current_executable() : fail("not available");
    if (!exe) {
        std::fprintf(stderr, "hotkey: cannot find current exe: %s\n", exe.error().c_str());
        return std::nullopt;
    }
    auto process =
        deps.spawn ? deps.spawn(*exe, helper_arguments(shell_args)) : fail("not available");
    if (!process) {
        std::fprintf(stderr, "hotkey: failed to spawn helper: %s\n", process.error().c_str());
        return std::nullopt;
    }
    return std::move(*process);
}

}  // namespace

std::vector<std::string> helper_arguments(std::span<const std::string> shell_args) {
    std::vector<std::string> args{std::string(wire::hotkey_helper_switch)};
    if (wire::has_switch(shell_args, wire::flea_debug_switch)) {
        args.emplace_back(wire::flea_debug_switch);
    }
    return args;
}

std::shared_ptr<FleaHost> start_flea_host(FleaHostParts parts,
                                          std::span<const std::string> shell_args,
                                          wire::FleaSettings loaded, const SupervisorDeps& deps) {
    auto process = spawn(shell_args, deps);
    std::unique_ptr<HelperLink> link;
    if (process) {
        link = std::make_unique<HelperLink>(std::move(process->input));
        // The first line the helper receives; a failed write is ignored.
        (void)link->write_line(wire::HostConfig{loaded});
    }
    // The host is whole before the reader starts, so the first line finds it.
    auto host = std::make_shared<FleaHost>(std::move(parts), loaded, std::move(link));
    if (process) {
        // std::function needs a copyable body: the pipe and handles ride in one shared box.
        auto pipe = std::make_shared<HelperProcess>(std::move(*process));
        auto body = [host, pipe] {
            run_helper_reader(*host, std::move(pipe->output), std::move(pipe->handles));
        };
        const auto started = deps.start_thread ? deps.start_thread(body) : start_detached(body);
        if (!started) {
            // An unread helper is no helper: closing its input lets it end by itself.
            std::fprintf(stderr, "hotkey: cannot start the helper reader: %s\n",
                         started.error().c_str());
            host->state().drop_helper();
        }
    }
    if (loaded.enabled) {
        if (const auto created = host->overlay().ensure(); !created) {
            std::fprintf(stderr, "flea: cannot create overlay: %s\n", created.error().c_str());
        }
        host->start_language_data();
    }
    return host;
}

}  // namespace pellora::flea_host
