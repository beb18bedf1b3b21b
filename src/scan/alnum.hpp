#pragma once
// Counting letters and digits in UTF-8, for telling a reading from noise.
#include <cstddef>
#include <optional>
#include <string_view>

namespace pellora::scan {

// True for a code point with the Unicode Alphabetic property or a numeric
// general category (Nd, Nl, No).
bool is_unicode_alnum(char32_t c);

// Alphanumeric code points in well-formed UTF-8 text; nothing for malformed text.
std::optional<std::size_t> count_alnum(std::string_view utf8);

}  // namespace pellora::scan
