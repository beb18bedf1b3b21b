#include "webview/bridge_messages.hpp"

#include "base/json_strict.hpp"
#include "webview/bridge_limits.hpp"

namespace pellora::webview {

namespace {

using nlohmann::json;
using ordered = nlohmann::ordered_json;

std::string dump(const ordered& message) {
    // Text from the system need not be UTF-8; it must not stop the message.
    return message.dump(-1, ' ', false, ordered::error_handler_t::replace);
}

}  // namespace

Result<PageMessage> decode_page_message(std::string_view json_text) {
    auto parsed = pellora::json::parse_strict(json_text);
    if (!parsed) return fail("malformed bridge message: " + parsed.error());
    json& message = *parsed;
    if (!message.is_object()) return fail("malformed bridge message");
    const auto kind = message.find("kind");
    if (kind == message.end() || !kind->is_string()) return fail("malformed bridge message");
    if (*kind == "hello") return PageMessage{PageMessage::Kind::document_started, 0, {}, {}};
    if (*kind != "call") return fail("malformed bridge message");

    const auto id = message.find("id");
    const auto command = message.find("cmd");
    if (id == message.end() || !id->is_number_unsigned() || command == message.end() ||
        !command->is_string())
        return fail("malformed bridge message");
    PageMessage call{PageMessage::Kind::call, id->get<std::uint64_t>(), command->get<std::string>(),
                     json::object()};
    if (const auto args = message.find("args"); args != message.end() && !args->is_null()) {
        if (!args->is_object()) return fail(std::string(arguments_not_an_object));
        call.args = std::move(*args);
    }
    return call;
}

std::string reply_message(std::uint64_t id, const desktop::CommandOutcome& outcome) {
    // Ordered, so records reach the page with their keys in the order written.
    ordered reply{{"kind", "reply"}, {"id", id}, {"ok", outcome.has_value()}};
    if (outcome)
        reply["value"] = *outcome;
    else
        reply["error"] = outcome.error();
    return dump(reply);
}

std::optional<std::string> event_message(std::string_view event, std::string_view payload_json) {
    ordered payload = ordered::parse(payload_json, nullptr, false);
    if (payload.is_discarded()) return std::nullopt;
    return dump(ordered{{"kind", "event"}, {"event", event}, {"payload", std::move(payload)}});
}

}  // namespace pellora::webview
