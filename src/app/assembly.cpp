#include "app/assembly.hpp"

#include <cstdio>

#include "app/commands.hpp"
#include "app/external_links.hpp"
#include "app/page_commands.hpp"
#include "app/updater/operation_guard.hpp"
#include "flea_host/settings_store.hpp"

namespace pellora::app {
namespace {

// What the hooks share; the flea host exists once the start-up hook has run.
// Both run on the loop thread, so `flea` needs no lock.
struct Assembly {
    AppServices services;
    std::string page_origin;
    std::vector<std::string> args;
    std::shared_ptr<flea_host::FleaHost> flea;
    // One updater operation at a time, the start-up check's and the pages'.
    std::shared_ptr<updater::OperationGuard> updater_guard =
        std::make_shared<updater::OperationGuard>();
};

constexpr std::string_view startup_update_operation = "the update check at start-up";

void start_startup_update(const std::shared_ptr<Assembly>& shared, desktop::Shell& shell) {
    shared->updater_guard->run(
        startup_update_operation,
        [shared, &shell] {
            shared->services.startup_update(shell);
            return desktop::CommandOutcome();
        },
        desktop::Reply([](const desktop::CommandOutcome& outcome) {
            if (!outcome) std::fprintf(stderr, "updater: not run: %s\n", outcome.error().c_str());
        }));
}

}  // namespace

desktop::ShellHooks make_shell_hooks(const AppConfig& config, std::vector<std::string> args,
                                     AppServices services) {
    auto shared = std::make_shared<Assembly>(
        Assembly{std::move(services), config.page_origin, std::move(args), nullptr});
    desktop::ShellHooks hooks;
    hooks.on_page_loaded = [](desktop::Shell& shell, std::string_view label) {
        (void)shell.evaluate_script(label, external_link_script());
    };
    hooks.on_startup = [shared](desktop::Shell& shell) {
        const AppServices& services = shared->services;
        const wire::FleaSettings loaded = flea_host::load_flea_settings(services.settings_files);
        flea_host::FleaHostParts parts{shell, shell, services.settings_files, shared->page_origin,
                                       services.language_data};
        shared->flea =
            flea_host::start_flea_host(std::move(parts), shared->args, loaded, services.supervisor);
        if (services.startup_update) start_startup_update(shared, shell);
    };
    const auto commands = std::make_shared<const CommandTable>(
        page_commands({[shared] { return shared->flea.get(); }, shared->services.open_in_browser,
                       shared->services.updater_command, shared->updater_guard}));
    hooks.dispatch = [commands](desktop::Shell& shell, const desktop::CommandCall& call,
                                const desktop::Reply& reply) {
        commands->dispatch(shell, call, reply);
    };
    return hooks;
}

}  // namespace pellora::app
