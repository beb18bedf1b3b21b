#include "webview/bridge_rules.hpp"

#include <algorithm>

#include "webview/bridge_limits.hpp"

namespace pellora::webview {

namespace {

using nlohmann::json;

std::optional<std::string> string_arg(const json& args, const char* key) {
    const auto it = args.find(key);
    if (it == args.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

desktop::CommandOutcome listen(const desktop::CommandCall& call, EventListeners& listeners) {
    const auto event = string_arg(call.args, "event");
    if (!event || !valid_event_name(*event)) return fail("invalid event name");
    return desktop::CommandOutcome(listeners.add(call.window, *event));
}

desktop::CommandOutcome unlisten(const desktop::CommandCall& call, EventListeners& listeners) {
    const auto it = call.args.find("eventId");
    if (it == call.args.end() || !it->is_number_unsigned())
        return fail("invalid event listener id");
    listeners.remove(call.window, it->get<std::uint64_t>());
    return desktop::CommandOutcome();
}

}  // namespace

Result<> may_call(const desktop::Grants& grants, std::string_view window, std::string_view origin) {
    if (!desktop::Grants::window_allowed(window)) return fail(window_refusal(window));
    if (!grants.origin_allowed(origin)) return fail(origin_refusal(origin));
    return {};
}

bool valid_event_name(std::string_view name) {
    return !name.empty() && std::ranges::all_of(name, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '/' || c == ':' || c == '_';
    });
}

std::uint64_t EventListeners::add(const std::string& window, const std::string& event) {
    const auto id = next_id_++;
    by_window_[window][id] = event;
    return id;
}

bool EventListeners::remove(const std::string& window, std::uint64_t id) {
    const auto it = by_window_.find(window);
    return it != by_window_.end() && it->second.erase(id) > 0;
}

void EventListeners::clear(const std::string& window) {
    by_window_.erase(window);
}

bool EventListeners::listens(const std::string& window, std::string_view event) const {
    const auto it = by_window_.find(window);
    if (it == by_window_.end()) return false;
    return std::ranges::any_of(it->second,
                               [&](const auto& entry) { return entry.second == event; });
}

std::optional<desktop::CommandOutcome> run_shell_command(const desktop::CommandCall& call,
                                                         EventListeners& listeners,
                                                         const AppInfo& info) {
    if (!call.name.starts_with("shell:")) return std::nullopt;
    if (call.name == "shell:event.listen") return listen(call, listeners);
    if (call.name == "shell:event.unlisten") return unlisten(call, listeners);
    if (call.name == "shell:app.name") return desktop::CommandOutcome(info.name);
    if (call.name == "shell:app.version") return desktop::CommandOutcome(info.version);
    return fail(call.name + " not allowed");
}

void answer_call(desktop::Shell& shell, const desktop::ShellHooks& hooks, EventListeners& listeners,
                 const AppInfo& info, const std::string& window, PostedCall call,
                 const desktop::Reply& reply) {
    const desktop::CommandCall command{std::move(call.command), std::move(call.args), window,
                                       std::move(call.origin)};
    if (auto outcome = run_shell_command(command, listeners, info))
        return reply(std::move(*outcome));
    if (!hooks.dispatch) return reply(fail("command " + command.name + " not found"));
    try {
        hooks.dispatch(shell, command, reply);
    } catch (const std::exception& e) {
        reply(fail(e.what()));
    }
}

}  // namespace pellora::webview
