#include "app/assembly.hpp"
#include "app/build_config.hpp"
#include "app/update_task.hpp"
#include "app/updater_commands.hpp"
#include "flea/tessdata.hpp"
#include "platform/config_dir.hpp"
#include "platform/entry.hpp"
#include "platform/files.hpp"
#include "platform/process_info.hpp"
#include "platform/webview_shell.hpp"

namespace pellora::embedded {
extern const std::string_view icon_rgba;
}

namespace pellora::platform {

std::optional<std::string> run_shell(const std::vector<std::string>& args) {
    const app::AppConfig config = app::build_app_config();

    app::AppServices services;
    services.settings_files = {config_dir, replace_file_durably};
    services.supervisor.current_executable = current_executable;
    services.supervisor.spawn = spawn_helper;
    services.supervisor.start_language_data = flea::start_language_data_run;
    services.start_update_task = app::start_update_task;
    services.updater_command = app::updater_command;

    ShellConfig shell;
    shell.windows = {config.main_window};
    shell.allowed_origins = config.grants.origins;
    shell.app_name = config.product_name;
    shell.app_version = config.version;
    shell.icon_rgba_32x32 = {reinterpret_cast<const std::uint8_t*>(embedded::icon_rgba.data()),
                             embedded::icon_rgba.size()};
    return run_webview_shell(shell, app::make_shell_hooks(config, args, std::move(services)));
}

}  // namespace pellora::platform
