#pragma once
// The page bridge's messages, the same on every engine: what a page's bridge
// posts to the shell and what the shell posts back. Who is calling is never
// read from a message: the engine names the window and the document's origin.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "desktop/command.hpp"

namespace pellora::webview {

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

// {"kind":"reply","id":N,"ok":true,"value":...} or with "ok":false,"error":"...".
std::string reply_message(std::uint64_t id, const desktop::CommandOutcome& outcome);

// {"kind":"event","event":"...","payload":...}; empty when the payload is not JSON.
std::optional<std::string> event_message(std::string_view event, std::string_view payload_json);

}  // namespace pellora::webview
