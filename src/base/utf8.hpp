#pragma once
// The one UTF-8 decoder: well-formed means no overlong forms, no surrogates and
// nothing past U+10FFFF.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pellora {

struct Utf8Char {
    char32_t code = 0;
    std::size_t length = 0;  // bytes it takes, 1 to 4
};

// The character at the start of `text`, when it is well-formed there.
std::optional<Utf8Char> decode_utf8(std::string_view text);

// True when all of `text` is well-formed UTF-8.
bool is_valid_utf8(std::string_view text);

// `bytes` with every byte that does not start a well-formed character replaced by U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

// UTF-16 `units` as UTF-8, every lone surrogate replaced by U+FFFD (Windows names
// may hold them, and the standard library's conversion throws on them).
std::string utf16_to_valid_utf8(std::u16string_view units);

}  // namespace pellora
