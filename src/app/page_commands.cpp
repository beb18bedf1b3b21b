#include "app/page_commands.hpp"

#include <memory>

#include "app/external_links.hpp"
#include "app/updater/operation_guard.hpp"

namespace pellora::app {
namespace {

using desktop::CommandCall;
using desktop::CommandOutcome;
using nlohmann::ordered_json;

CommandOutcome done(const Result<>& result) {
    if (!result) return fail(result.error());
    return CommandOutcome();
}

CommandOutcome settings_value(const wire::FleaSettings& settings) {
    return ordered_json::parse(wire::settings_to_compact_json(settings));
}

// A row that answers at once.
PageCommand now(std::string_view name, std::function<CommandOutcome(const CommandCall&)> run) {
    return {name, Grant::core,
            [run = std::move(run)](desktop::Shell&, const CommandCall& call,
                                   const desktop::Reply& reply) { reply(run(call)); }};
}

// A row of the flea tooltip: refused while it is not running.
PageCommand flea_row(const CommandTargets& targets, std::string_view name,
                     std::function<CommandOutcome(flea_host::FleaHost&, const CommandCall&)> run) {
    return now(name, [flea = targets.flea, run = std::move(run)](const CommandCall& call) {
        flea_host::FleaHost* host = flea ? flea() : nullptr;
        if (!host) return CommandOutcome(fail("the flea tooltip is not running"));
        return run(*host, call);
    });
}

// A row of the updater: its operation runs off the loop, one at a time.
PageCommand updater_row(const CommandTargets& targets,
                        std::shared_ptr<updater::OperationGuard> guard, std::string_view name,
                        updater::PageOperation operation) {
    return {name, Grant::updater,
            [run = targets.updater, guard = std::move(guard), name, operation](
                desktop::Shell& shell, const CommandCall& call, const desktop::Reply& reply) {
                if (!run) return reply(fail("command " + call.name + " not found"));
                guard->run(
                    name, [&shell, run, operation] { return run(shell, operation); }, reply);
            }};
}

}  // namespace

std::vector<PageCommand> page_commands(CommandTargets targets) {
    const auto& t = targets;
    const auto guard =
        t.updater_guard ? t.updater_guard : std::make_shared<updater::OperationGuard>();
    return {
        now("open_external",
            [open = t.open_in_browser](const CommandCall& call) -> CommandOutcome {
                const auto url = CallArgs(call).string("url");
                if (!url) return fail(url.error());
                // Only web addresses; anything else is dropped quietly.
                if (is_browser_url(*url) && open) open(*url);
                return CommandOutcome();
            }),
        flea_row(t, "flea_get_settings",
                 [](flea_host::FleaHost& host, const CommandCall&) {
                     return settings_value(host.settings());
                 }),
        flea_row(t, "flea_set_settings",
                 [](flea_host::FleaHost& host, const CommandCall& call) -> CommandOutcome {
                     const auto settings = CallArgs(call).settings("settings");
                     if (!settings) return fail(settings.error());
                     // Pages learn what was stored from flea:settings.
                     return done(host.set_settings(*settings));
                 }),
        flea_row(t, "flea_scan_now",
                 [](flea_host::FleaHost& host, const CommandCall&) {
                     host.scan_now();
                     return CommandOutcome();
                 }),
        flea_row(t, "flea_overlay_hide",
                 [](flea_host::FleaHost& host, const CommandCall&) {
                     host.overlay().hide();
                     return CommandOutcome();
                 }),
        flea_row(t, "flea_overlay_resize",
                 [](flea_host::FleaHost& host, const CommandCall& call) -> CommandOutcome {
                     const CallArgs args(call);
                     const auto width = args.u32("width");
                     if (!width) return fail(width.error());
                     const auto height = args.u32("height");
                     if (!height) return fail(height.error());
                     return done(host.overlay().resize(call.window, *width, *height));
                 }),
        flea_row(t, "flea_overlay_set_interactive",
                 [](flea_host::FleaHost& host, const CommandCall& call) -> CommandOutcome {
                     const auto interactive = CallArgs(call).boolean("interactive");
                     if (!interactive) return fail(interactive.error());
                     return done(host.overlay().set_interactive(*interactive));
                 }),
        updater_row(t, guard, "updater:check", updater::page_check),
        updater_row(t, guard, "updater:download", updater::page_download),
        updater_row(t, guard, "updater:install", updater::page_install),
        updater_row(t, guard, "updater:download_and_install", updater::page_download_and_install),
    };
}

}  // namespace pellora::app
