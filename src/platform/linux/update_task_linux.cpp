// The updater's real parts on Linux: libcurl, the minisign check against the
// built-in key, replacing the running executable, and a restart after the
// shell's loop has ended.
#include <iostream>
#include <thread>

#include "app/build_config.hpp"
#include "app/update_task.hpp"
#include "app/updater_commands.hpp"
#include "ext/http_curl.hpp"
#include "ext/minisign.hpp"
#include "platform/dialogs.hpp"
#include "platform/self_update.hpp"

namespace pellora::app {
namespace {

std::variant<std::unique_ptr<ManifestUpdater>, std::string> make_updater(Shell& shell) {
    auto key_file = ext::base64_decode(build::updater_public_key);
    if (!key_file) return std::string("the public key setting is not Base64");
    if (auto error = ext::minisign_check_public_key(*key_file)) return *error;
    const auto executable = platform::running_executable();
    if (!executable) return std::string("cannot find the running executable");

    UpdaterParts parts;
    parts.http = ext::make_curl_client();
    parts.endpoint = std::string(build::page_origin) + "/updater/latest.json";
    parts.current_version = std::string(build::version);
    parts.platform_key = std::string(update_platform_key);
    parts.verify = [key = *key_file](std::string_view signature,
                                     std::span<const std::uint8_t> package) {
        return ext::minisign_verify(key, signature, package);
    };
    parts.install = [target = *executable](const std::string& package) {
        return platform::replace_executable(target, package);
    };
    parts.restart = [&shell, target = *executable] {
        platform::restart_on_exit(target);
        shell.exit();
    };
    parts.base64_decode = ext::base64_decode;
    auto made = ManifestUpdater::create(std::move(parts));
    if (auto* error = std::get_if<std::string>(&made)) return *error;
    return std::move(std::get<std::unique_ptr<ManifestUpdater>>(made));
}

}  // namespace

void start_update_task(Shell& shell) {
    (void)platform::running_executable();  // read before anything can replace it
    std::thread([&shell] {
        UpdateFlowDeps deps;
        deps.obtain = [&shell]() -> std::variant<std::unique_ptr<Updater>, std::string> {
            auto made = make_updater(shell);
            if (auto* error = std::get_if<std::string>(&made)) return *error;
            return std::unique_ptr<Updater>(std::move(std::get<0>(made)));
        };
        deps.ask = platform::ask_yes_no;
        run_update_flow(deps, std::cerr);
    }).detach();
}

CommandOutcome updater_command(Shell& shell, std::string_view name, const nlohmann::json& args) {
    return run_updater_command(shell, name, args, make_updater);
}

}  // namespace pellora::app
