#pragma once
// The page bridge's messages, the same on every engine: what a page's bridge
// posts to the shell and what the shell posts back. Who is calling is never
// read from a message: the engine names the window and the document's origin.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "desktop/command.hpp"

namespace pellora::webview {

// A page message past this is refused unread: nothing a page needs comes near it.
inline constexpr std::size_t max_page_message_bytes = std::size_t{1} << 20;
inline constexpr std::string_view too_large_message = "a call may carry at most 1 MiB";

struct PageMessage {
    enum class Kind {
        document_started,  // a new document's bridge is up: its predecessor's listeners go
        call,
    };
    Kind kind = Kind::call;
    std::uint64_t id = 0;
    std::string command;
    nlohmann::json args = nlohmann::json::object();
};

// {"kind":"hello"} or {"kind":"call","id":N,"cmd":"...","args":{...}}.
Result<PageMessage> decode_page_message(std::string_view json_text);

// The call number of a call message, read from its head alone
// ({"kind":"call","id":N, as the bridge page writes it), so that a call can be
// refused without parsing what it carries. Empty for anything else.
std::optional<std::uint64_t> call_id_at_head(std::string_view json_text);

// {"kind":"reply","id":N,"ok":true,"value":...} or with "ok":false,"error":"...".
std::string reply_message(std::uint64_t id, const desktop::CommandOutcome& outcome);

// {"kind":"event","event":"...","payload":...}; empty when the payload is not JSON.
std::optional<std::string> event_message(std::string_view event, std::string_view payload_json);

}  // namespace pellora::webview
