#include "desktop/bridge_rules.hpp"

#include <algorithm>

#include "base/json_strict.hpp"

namespace pellora::desktop::bridge {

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

Result<PostedCall> decode_posted_call(std::string_view text) {
    auto parsed = pellora::json::parse_strict(text);
    if (!parsed) return fail("malformed bridge message: " + parsed.error());
    json& message = *parsed;
    if (!message.is_object()) return fail("malformed bridge message");
    const auto origin = message.find("origin");
    const auto command = message.find("cmd");
    if (origin == message.end() || !origin->is_string() || command == message.end() ||
        !command->is_string())
        return fail("malformed bridge message");
    PostedCall call{origin->get<std::string>(), command->get<std::string>(), json::object()};
    if (const auto args = message.find("args"); args != message.end() && !args->is_null()) {
        if (!args->is_object()) return fail("command arguments must be a JSON object");
        call.args = std::move(*args);
    }
    return call;
}

Result<> may_call(const Grants& grants, std::string_view window, std::string_view origin) {
    if (!Grants::window_allowed(window))
        return fail("command not allowed in window \"" + std::string(window) + "\"");
    if (!grants.origin_allowed(origin))
        return fail("command not allowed from origin \"" + std::string(origin) + "\"");
    return {};
}

std::string reply_text(const desktop::CommandOutcome& outcome) {
    // An error text from the system need not be UTF-8; it must not stop the reply.
    // Ordered, so records reach the page with their keys in the order written.
    using ordered = nlohmann::ordered_json;
    const auto reply = outcome ? ordered{{"ok", true}, {"value", *outcome}}
                               : ordered{{"ok", false}, {"error", outcome.error()}};
    return reply.dump(-1, ' ', false, json::error_handler_t::replace);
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

std::optional<desktop::CommandOutcome> run_platform_command(const desktop::CommandCall& call,
                                                            EventListeners& listeners,
                                                            const AppInfo& info) {
    if (!call.name.starts_with("shell:")) return std::nullopt;
    if (call.name == "shell:event.listen") return listen(call, listeners);
    if (call.name == "shell:event.unlisten") return unlisten(call, listeners);
    if (call.name == "shell:app.name") return desktop::CommandOutcome(info.name);
    if (call.name == "shell:app.version") return desktop::CommandOutcome(info.version);
    return fail(call.name + " not allowed");
}

void answer_call(Shell& shell, const ShellHooks& hooks, const Grants& grants,
                 EventListeners& listeners, const AppInfo& info, const std::string& window,
                 PostedCall call, const Reply& reply) {
    // Checked before anything runs, shell commands included.
    if (auto allowed = may_call(grants, window, call.origin); !allowed)
        return reply(fail(std::move(allowed).error()));
    const desktop::CommandCall command{std::move(call.command), std::move(call.args), window,
                                       std::move(call.origin)};
    if (auto outcome = run_platform_command(command, listeners, info))
        return reply(std::move(*outcome));
    if (!hooks.dispatch) return reply(fail("command " + command.name + " not found"));
    try {
        hooks.dispatch(shell, command, reply);
    } catch (const std::exception& e) {
        reply(fail(e.what()));
    }
}

std::optional<std::string> delivery_script(std::string_view event, std::string_view payload_json) {
    using ordered = nlohmann::ordered_json;
    ordered payload = ordered::parse(payload_json, nullptr, false);
    if (payload.is_discarded()) return std::nullopt;
    const std::string message = ordered{{"event", event}, {"payload", std::move(payload)}}.dump(
        -1, ' ', false, ordered::error_handler_t::replace);
    // The message travels as a JSON string literal, ASCII only, so no byte of
    // the payload can end the literal or the script.
    return "__pellora_deliver(" + json(message).dump(-1, ' ', true) + ");";
}

}  // namespace pellora::desktop::bridge
