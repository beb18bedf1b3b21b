#include "wire/chord_line.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>

#include "base/json_strict.hpp"
#include "base/utf8.hpp"

namespace pellora::wire {
namespace {

bool is_white_space(char32_t c) {
    switch (c) {
        case 0x09:
        case 0x0A:
        case 0x0B:
        case 0x0C:
        case 0x0D:
        case 0x20:
        case 0x85:
        case 0xA0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

// Length of the white-space character at the start of `s`, or 0.
std::size_t white_space_length(std::string_view s) {
    const auto c = decode_utf8(s);
    return c && is_white_space(c->code) ? c->length : 0;
}

// An optional single "+" then ASCII digits, 1 ..= 2^32 - 1.
std::optional<std::uint32_t> parse_number(std::string_view word) {
    if (!word.empty() && word.front() == '+') word.remove_prefix(1);
    if (word.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char ch : word) {
        if (ch < '0' || ch > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(ch - '0');
        if (value > UINT32_MAX) return std::nullopt;
    }
    if (value == 0) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

}  // namespace

std::vector<std::string_view> split_chord_words(std::string_view line, std::size_t most) {
    std::vector<std::string_view> words;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < line.size() && words.size() < most) {
        const std::size_t ws = white_space_length(line.substr(i));
        if (ws == 0) {
            ++i;
            continue;
        }
        if (i > start) words.push_back(line.substr(start, i - start));
        i += ws;
        start = i;
    }
    if (i > start && words.size() < most) words.push_back(line.substr(start, i - start));
    return words;
}

std::optional<std::string> chord_payload(std::string_view line) {
    // Words after the third never matter.
    const auto words = split_chord_words(line, 3);
    if (words.size() < 2) return std::nullopt;
    nlohmann::ordered_json payload = nlohmann::ordered_json::object();
    const std::string_view kind = words[0];
    if (kind == "floor") {
        if (words[1] != "up" && words[1] != "down") return std::nullopt;
        payload["kind"] = "floor";
        payload["direction"] = words[1];
        return json::dump_compact(payload);
    }
    if (words[1].size() != 1 || static_cast<unsigned char>(words[1][0]) >= 0x80) {
        return std::nullopt;
    }
    if (kind != "focus" && kind != "all" && kind != "toggle") return std::nullopt;
    payload["kind"] = kind;
    payload["letter"] = words[1];
    if (kind == "toggle") {
        if (words.size() < 3) return std::nullopt;
        const auto number = parse_number(words[2]);
        if (!number) return std::nullopt;
        payload["number"] = *number;
    }
    return json::dump_compact(payload);
}

}  // namespace pellora::wire
