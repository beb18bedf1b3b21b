// Feeds arbitrary text to the page-bridge decoder. A call it accepts has object
// arguments within the nesting cap, decodes to itself again when written back
// as a message, has the number the head rule reads, and goes through the grants
// and the shell's own commands without throwing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/json_strict.hpp"
#include "json_depth.hpp"
#include "webview/bridge_limits.hpp"
#include "webview/bridge_messages.hpp"
#include "webview/bridge_rules.hpp"

namespace {

using namespace pellora::webview;
using nlohmann::json;

void run_call(const std::string& origin, const std::string& command, const json& args) {
    // The message around the arguments is one level more.
    if (!args.is_object() || pellora::fuzz::depth_of(args) + 1 > pellora::json::max_depth)
        std::abort();
    const pellora::desktop::Grants grants{{"https://pellora.example"}};
    (void)may_call(grants, "main", origin);
    EventListeners listeners;
    const pellora::desktop::CommandCall call{command, args, "main", origin};
    if (const auto outcome = run_shell_command(call, listeners, {"Pellora", "0.0.0"}))
        (void)reply_message(1, *outcome);
}

void check_page_message(std::string_view text) {
    const auto head_id = call_id_at_head(text);
    const auto message = decode_page_message(text);
    if (!message) {
        if (message.error().empty()) std::abort();
        return;
    }
    if (message->kind == PageMessage::Kind::document_started) return;
    // The head rule and the decoder never disagree on a call's number.
    if (head_id && *head_id != message->id) std::abort();
    run_call("null", message->command, message->args);
    // Written as the bridge page writes it, the call number is at its head.
    const nlohmann::ordered_json written{
        {"kind", "call"}, {"id", message->id}, {"cmd", message->command}, {"args", message->args}};
    if (call_id_at_head(written.dump()) != message->id) std::abort();
    const auto again = decode_page_message(written.dump());
    if (!again || again->kind != message->kind || again->id != message->id ||
        again->command != message->command || again->args != message->args)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    check_page_message(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
