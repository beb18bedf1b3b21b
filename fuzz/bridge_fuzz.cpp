// Feeds arbitrary text to both page-bridge decoders. A call either one accepts
// has object arguments within the nesting cap, decodes to itself again when
// written back as a message, and goes through the grants and the shell's own
// commands without throwing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/json_strict.hpp"
#include "desktop/bridge_rules.hpp"
#include "desktop/web_messages.hpp"
#include "json_depth.hpp"

namespace {

using namespace pellora::desktop;
using nlohmann::json;

void run_call(const std::string& origin, const std::string& command, const json& args) {
    // The message around the arguments is one level more.
    if (!args.is_object() || pellora::fuzz::depth_of(args) + 1 > pellora::json::max_depth)
        std::abort();
    const Grants grants{{"https://pellora.example"}};
    (void)bridge::may_call(grants, "main", origin);
    bridge::EventListeners listeners;
    const CommandCall call{command, args, "main", origin};
    if (const auto outcome = bridge::run_platform_command(call, listeners, {"Pellora", "0.0.0"}))
        (void)bridge::reply_text(*outcome);
}

void check_posted_call(std::string_view text) {
    const auto call = bridge::decode_posted_call(text);
    if (!call) {
        if (call.error().empty()) std::abort();
        return;
    }
    run_call(call->origin, call->command, call->args);
    const json message{{"origin", call->origin}, {"cmd", call->command}, {"args", call->args}};
    const auto again = bridge::decode_posted_call(message.dump());
    if (!again || again->origin != call->origin || again->command != call->command ||
        again->args != call->args)
        std::abort();
}

void check_page_message(std::string_view text) {
    const auto message = bridge::decode_page_message(text);
    if (!message) {
        if (message.error().empty()) std::abort();
        return;
    }
    if (message->kind == bridge::PageMessage::Kind::document_started) return;
    run_call("null", message->command, message->args);
    const json written{
        {"kind", "call"}, {"id", message->id}, {"cmd", message->command}, {"args", message->args}};
    const auto again = bridge::decode_page_message(written.dump());
    if (!again || again->kind != message->kind || again->id != message->id ||
        again->command != message->command || again->args != message->args)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check_posted_call(text);
    check_page_message(text);
    return 0;
}
