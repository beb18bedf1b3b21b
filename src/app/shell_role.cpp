#include "app/assembly.hpp"
#include "app/language_data_env.hpp"
#include "app/roles.hpp"
#include "app/updater/platform_updater.hpp"
#include "platform/config_dir.hpp"
#include "platform/files.hpp"
#include "platform/helper_spawn.hpp"
#include "platform/open_url.hpp"
#include "platform/process.hpp"
#include "platform/self_update.hpp"
#include "webview/webview_shell.hpp"

namespace pellora::embedded {
extern const std::string_view icon_rgba;
}

namespace pellora::app {

Result<> run_shell_role(const std::vector<std::string>& args, const AppConfig& config) {
    AppServices services;
    services.settings_files = {[id = config.identifier] { return platform::config_dir(id); },
                               platform::replace_file_durably, platform::read_regular_file};
    services.supervisor.current_executable = platform::current_executable;
    services.supervisor.spawn = platform::spawn_helper;
    services.language_data = make_language_data(config);
    services.open_in_browser = platform::open_in_browser;
    // Read before anything can replace it.
    if (config.updater.self_update) (void)platform::running_executable();
    services.startup_update = [config](desktop::Shell& shell) {
        updater::run_startup_update(shell, config.updater, config.version);
    };
    services.updater_command = [config, page = std::make_shared<updater::UpdaterPageState>()](
                                   desktop::Shell& shell, updater::PageOperation operation) {
        return updater::run_platform_page_operation(shell, config.updater, config.version, *page,
                                                    operation);
    };

    webview::ShellConfig shell;
    shell.windows = {config.main_window};
    shell.grants = config.grants;
    shell.app_name = config.product_name;
    shell.identifier = config.identifier;
    shell.app_version = config.version;
    shell.icon_rgba_32x32 = {reinterpret_cast<const std::uint8_t*>(embedded::icon_rgba.data()),
                             embedded::icon_rgba.size()};
    shell.open_in_browser = platform::open_in_browser;
    return webview::run_webview_shell(shell, make_shell_hooks(config, args, std::move(services)));
}

}  // namespace pellora::app
