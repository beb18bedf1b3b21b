#include "app/assembly.hpp"

#include <thread>

#include "app/commands.hpp"
#include "app/external_links.hpp"
#include "flea_host/overlay.hpp"
#include "flea_host/settings_commands.hpp"
#include "flea_host/settings_store.hpp"

namespace pellora::app {
namespace {

// What the hooks share; the flea host exists once the start-up hook has run.
// Both run on the loop thread, so `flea` needs no lock.
struct Assembly {
    AppServices services;
    std::string page_origin;
    std::vector<std::string> args;
    std::shared_ptr<flea::FleaHost> flea;
};

desktop::CommandOutcome flea_not_running() {
    return fail("the flea tooltip is not running");
}

// Runs `command` on the flea host, or refuses when there is none.
template <class F>
auto on_flea(const std::shared_ptr<flea::FleaHost>& host, F command) {
    return [host, command](auto&&... args) {
        if (!host) return flea_not_running();
        return command(*host, std::forward<decltype(args)>(args)...);
    };
}

PageCommands page_commands(desktop::Shell& shell, const Assembly& assembly) {
    const auto& host = assembly.flea;
    PageCommands c;
    c.open_external = [](const std::string& url) { return open_external(url); };
    c.flea_get_settings = on_flea(host, flea::flea_get_settings);
    c.flea_set_settings = on_flea(host, flea::flea_set_settings);
    c.flea_scan_now = on_flea(host, flea::flea_scan_now);
    c.flea_overlay_hide = on_flea(host, flea::flea_overlay_hide);
    c.flea_overlay_resize = on_flea(host, flea::flea_overlay_resize);
    c.flea_overlay_set_interactive = on_flea(host, flea::flea_overlay_set_interactive);
    if (assembly.services.updater_command) {
        // Network work: off the loop, so a slow or silent update server never
        // holds up the pages. Detached, so ending the shell never waits for it.
        c.updater = [&shell, run = assembly.services.updater_command](std::string_view name,
                                                                      const nlohmann::json& args,
                                                                      const desktop::Reply& reply) {
            std::thread([&shell, run, name = std::string(name), args, reply] {
                try {
                    reply(run(shell, name, args));
                } catch (const std::exception& e) {
                    reply(fail(e.what()));
                } catch (...) {
                    reply(fail("the updater failed"));
                }
            }).detach();
        };
    }
    return c;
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
        const flea::FleaSettings loaded = flea::load_flea_settings(services.settings_files);
        flea::FleaHostParts parts{shell, shell, services.settings_files, shared->page_origin,
                                  services.start_language_data};
        shared->flea =
            flea::start_flea_host(std::move(parts), shared->args, loaded, services.supervisor);
        if (services.start_update_task) services.start_update_task(shell);
    };
    hooks.dispatch = [shared, grants = config.grants](desktop::Shell& shell,
                                                      const desktop::CommandCall& call,
                                                      const desktop::Reply& reply) {
        CommandDispatcher(grants, page_commands(shell, *shared)).dispatch(call, reply);
    };
    return hooks;
}

}  // namespace pellora::app
