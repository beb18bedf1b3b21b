#pragma once
// The page bridge's limits, refusals and call-number rule, in one place for the
// shell and for the scripts it puts in pages (they get them from here).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pellora::webview {

// A page message past this is refused unread: nothing a page needs comes near it.
inline constexpr std::size_t max_page_message_bytes = std::size_t{1} << 20;
inline constexpr std::string_view too_large_message = "a call may carry at most 1 MiB";
inline constexpr std::string_view arguments_not_an_object =
    "command arguments must be a JSON object";
// What a call hears in a frame that has no channel to the shell.
inline constexpr std::string_view no_channel_in_frame = "command not allowed from a frame";

std::string window_refusal(std::string_view window);
std::string origin_refusal(std::string_view origin);

// The call number of a call message, read from its head alone
// ({"kind":"call","id":N, as the bridge page writes it), so that a call can be
// refused without parsing what it carries. Empty for anything else.
std::optional<std::uint64_t> call_id_at_head(std::string_view json_text);

// All of the above as one JSON object, for the bridge's scripts.
std::string bridge_limits_json();

}  // namespace pellora::webview
