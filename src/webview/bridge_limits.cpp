#include "webview/bridge_limits.hpp"

#include <charconv>
#include <regex>

#include <nlohmann/json.hpp>

namespace pellora::webview {

namespace {

// An ECMAScript expression, so that the shell's script world reads call numbers by
// the very same rule. Whitespace between the tokens is allowed, as any JSON writer
// may put it there; 20 digits hold any 64-bit number.
constexpr std::string_view call_head_pattern =
    R"(^[ \t\r\n]*\{[ \t\r\n]*"kind"[ \t\r\n]*:[ \t\r\n]*"call"[ \t\r\n]*,[ \t\r\n]*"id")"
    R"([ \t\r\n]*:[ \t\r\n]*(\d{1,20})[ \t\r\n]*[,}])";
// Only this much of a message is looked at for it.
constexpr std::size_t call_head_bytes = 64;

constexpr std::string_view origin_refusal_start = "command not allowed from origin \"";
constexpr std::string_view refusal_end = "\"";

}  // namespace

std::string window_refusal(std::string_view window) {
    return "command not allowed in window \"" + std::string(window) + std::string(refusal_end);
}

std::string origin_refusal(std::string_view origin) {
    return std::string(origin_refusal_start) + std::string(origin) + std::string(refusal_end);
}

std::optional<std::uint64_t> call_id_at_head(std::string_view text) {
    static const std::regex head(call_head_pattern.data(), call_head_pattern.size());
    const std::string_view start = text.substr(0, call_head_bytes);
    std::match_results<std::string_view::const_iterator> found;
    if (!std::regex_search(start.begin(), start.end(), found, head)) return std::nullopt;
    const auto digits = found[1];
    std::uint64_t id = 0;
    const auto [end, error] = std::from_chars(&*digits.first, &*digits.first + digits.length(), id);
    if (error != std::errc()) return std::nullopt;
    return id;
}

std::string bridge_limits_json() {
    return nlohmann::ordered_json{
        {"maxMessage", max_page_message_bytes},
        {"tooLarge", too_large_message},
        {"notAnObject", arguments_not_an_object},
        {"noChannel", no_channel_in_frame},
        {"originRefusal", {origin_refusal_start, refusal_end}},
        {"callHead", call_head_pattern},
        {"callHeadBytes", call_head_bytes},
    }
        .dump();
}

}  // namespace pellora::webview
