#include "app/updater/platform_updater.hpp"

#include <iostream>

#include "ext/minisign.hpp"
#include "platform/dialogs.hpp"
#include "platform/http.hpp"
#include "platform/self_update.hpp"

namespace pellora::app::updater {
namespace {

Result<std::unique_ptr<ManifestUpdater>> make_updater(desktop::Shell& shell,
                                                      const UpdaterSettings& settings,
                                                      const std::string& version) {
    auto parts = platform_updater_parts(settings, version, [&shell] { shell.exit(); });
    if (!parts) return fail(parts.error());
    return ManifestUpdater::create(std::move(*parts));
}

}  // namespace

Result<UpdaterParts> platform_updater_parts(const UpdaterSettings& settings,
                                            const std::string& version,
                                            std::function<void()> exit_shell) {
    auto key_file = ext::base64_decode(settings.public_key_base64);
    if (!key_file) return fail("the public key setting is not Base64");
    if (const auto key = ext::minisign_check_public_key(*key_file); !key) return fail(key.error());
    if (!platform::running_executable()) return fail("cannot find the running executable");

    UpdaterParts parts;
    parts.http = platform::make_http_client();
    parts.endpoint = settings.endpoint;
    parts.current_version = version;
    parts.platform_key = std::string(update_platform_key);
    parts.https_only = settings.https_only;
    parts.create_package = platform::create_package_file;
    parts.verify = [key = *key_file](std::string_view signature, platform::PackageFile& package) {
        return ext::minisign_verify_pieces(
            key, signature, [&package](const auto& piece) { return package.read(piece); });
    };
    parts.installable = platform::can_install_update;
    parts.install = platform::install_update;
    parts.restart = [exit_shell = std::move(exit_shell)] {
        platform::hand_over_to_update(exit_shell);
    };
    parts.base64_decode = ext::base64_decode;
    return parts;
}

void run_startup_update(desktop::Shell& shell, const UpdaterSettings& settings,
                        const std::string& version) {
    if (!settings.self_update) return;
    platform::remove_stale_update_packages();
    UpdateFlowDeps deps;
    deps.obtain = [&shell, &settings, &version]() -> Result<std::unique_ptr<Updater>> {
        auto made = make_updater(shell, settings, version);
        if (!made) return fail(made.error());
        return std::unique_ptr<Updater>(std::move(*made));
    };
    deps.ask = platform::ask_yes_no;
    deps.tell = platform::show_error;
    run_update_flow(deps, std::cerr);
}

desktop::CommandOutcome run_platform_page_operation(desktop::Shell& shell,
                                                    const UpdaterSettings& settings,
                                                    const std::string& version,
                                                    UpdaterPageState& page,
                                                    PageOperation operation) {
    if (!settings.self_update) return fail(std::string(package_managed_updates));
    return run_page_operation(operation, page,
                              [&] { return make_updater(shell, settings, version); });
}

}  // namespace pellora::app::updater
