// The updater's real parts: this platform's HTTP client, the minisign check
// against the configured key, and this platform's install and hand-over.
#include <iostream>
#include <thread>

#include "app/update_task.hpp"
#include "app/updater_commands.hpp"
#include "ext/minisign.hpp"
#include "platform/dialogs.hpp"
#include "platform/http.hpp"
#include "platform/self_update.hpp"

namespace pellora::app {
namespace {

Result<std::unique_ptr<ManifestUpdater>> make_updater(desktop::Shell& shell,
                                                      const AppConfig& config) {
    auto key_file = ext::base64_decode(config.updater.public_key_base64);
    if (!key_file) return fail("the public key setting is not Base64");
    if (const auto key = ext::minisign_check_public_key(*key_file); !key) return fail(key.error());
    const auto executable = platform::running_executable();
    if (!executable) return fail("cannot find the running executable");

    UpdaterParts parts;
    parts.http = platform::make_http_client();
    parts.endpoint = config.updater.endpoint;
    parts.current_version = config.version;
    parts.platform_key = std::string(update_platform_key);
    parts.https_only = config.updater.https_only;
    parts.create_package = platform::create_package_file;
    parts.verify = [key = *key_file](std::string_view signature, platform::PackageFile& package) {
        return ext::minisign_verify_pieces(
            key, signature, [&package](const auto& piece) { return package.read(piece); });
    };
    parts.installable = platform::can_install_update;
    parts.install = platform::install_update;
    parts.restart = [&shell] { platform::hand_over_to_update([&shell] { shell.exit(); }); };
    parts.base64_decode = ext::base64_decode;
    return ManifestUpdater::create(std::move(parts));
}

}  // namespace

void start_update_task(desktop::Shell& shell, const AppConfig& config) {
    if (!config.updater.self_update) return;
    (void)platform::running_executable();  // read before anything can replace it
    std::thread([&shell, config] {
        platform::remove_stale_update_packages();
        UpdateFlowDeps deps;
        deps.obtain = [&shell, &config]() -> Result<std::unique_ptr<Updater>> {
            auto made = make_updater(shell, config);
            if (!made) return fail(made.error());
            return std::unique_ptr<Updater>(std::move(*made));
        };
        deps.ask = platform::ask_yes_no;
        deps.tell = platform::show_error;
        run_update_flow(deps, std::cerr);
    }).detach();
}

desktop::CommandOutcome updater_command(desktop::Shell& shell, const AppConfig& config,
                                        UpdaterPageState& page, std::string_view name,
                                        const nlohmann::json& args) {
    if (!config.updater.self_update) return fail(std::string(package_managed_updates));
    return run_updater_command(shell, page, name, args,
                               [&config](desktop::Shell& s) { return make_updater(s, config); });
}

}  // namespace pellora::app
