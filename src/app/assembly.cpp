#include "app/assembly.hpp"

#include <memory>

#include "app/commands.hpp"
#include "app/external_links.hpp"
#include "flea_host/overlay.hpp"
#include "flea_host/settings_store.hpp"

namespace pellora::app {
namespace {

flea::SettingsCommandDeps settings_deps(const AppServices& services) {
    return {services.settings_files, flea::ensure_overlay, flea::destroy_overlay,
            services.supervisor.start_language_data};
}

PageCommands page_commands(Shell& shell, const AppServices& services) {
    PageCommands c;
    c.open_external = [](const std::string& url) { return open_external(url); };
    c.flea_get_settings = [&shell] { return flea::flea_get_settings(shell); };
    c.flea_set_settings = [&shell, deps = settings_deps(services)](const flea::FleaSettings& s) {
        return flea::flea_set_settings(shell, s, deps);
    };
    c.flea_scan_now = [&shell] { return flea::flea_scan_now(shell); };
    c.flea_overlay_hide = [&shell] { return flea::flea_overlay_hide(shell); };
    c.flea_overlay_resize = [&shell](std::string_view window, std::uint32_t w, std::uint32_t h) {
        return flea::flea_overlay_resize(shell, window, w, h);
    };
    c.flea_overlay_set_interactive = [&shell](bool interactive) {
        return flea::flea_overlay_set_interactive(shell, interactive);
    };
    if (services.updater_command) {
        c.updater = [&shell, run = services.updater_command](std::string_view name,
                                                             const nlohmann::json& args) {
            return run(shell, name, args);
        };
    }
    return c;
}

}  // namespace

ShellHooks make_shell_hooks(const AppConfig& config, std::vector<std::string> args,
                            AppServices services) {
    auto shared = std::make_shared<AppServices>(std::move(services));
    ShellHooks hooks;
    hooks.on_page_loaded = [](Shell& shell, std::string_view label) {
        (void)shell.evaluate_script(label, external_link_script());
    };
    hooks.on_startup = [shared, args = std::move(args), origin = config.page_origin](Shell& shell) {
        shell.manage(std::make_shared<flea::OverlayOrigin>(flea::OverlayOrigin{origin}));
        const flea::FleaSettings loaded = flea::load_flea_settings(shared->settings_files);
        flea::start_flea_host(shell, args, loaded, shared->supervisor);
        if (shared->start_update_task) shared->start_update_task(shell);
    };
    hooks.dispatch = [shared, grants = config.grants](Shell& shell, const CommandCall& call) {
        return CommandDispatcher(grants, page_commands(shell, *shared)).dispatch(call);
    };
    return hooks;
}

}  // namespace pellora::app
