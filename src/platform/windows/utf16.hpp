#pragma once
// UTF-16 <-> UTF-8 for text crossing the Win32 boundary. Pure (no OS types) so it
// is tested on every build; the code unit type is wchar_t on Windows.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pellora::platform::windows {

enum class InvalidUtf16 { reject, replace };

// Lone surrogates either fail the conversion or become U+FFFD.
template <class Unit>
std::optional<std::string> utf16_to_utf8(std::basic_string_view<Unit> text, InvalidUtf16 mode) {
    static_assert(sizeof(Unit) >= 2);
    std::string out;
    out.reserve(text.size());
    auto put = [&out](std::uint32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto unit = static_cast<std::uint32_t>(text[i]) & 0xFFFF;
        if (unit < 0xD800 || unit > 0xDFFF) {
            put(unit);
            continue;
        }
        const bool high = unit <= 0xDBFF;
        if (high && i + 1 < text.size()) {
            const auto low = static_cast<std::uint32_t>(text[i + 1]) & 0xFFFF;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                put(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        if (mode == InvalidUtf16::reject) return std::nullopt;
        put(0xFFFD);
    }
    return out;
}

// Strict: malformed UTF-8 (overlong forms, surrogates, values past U+10FFFF,
// truncated sequences) fails.
template <class Unit>
std::optional<std::basic_string<Unit>> utf8_to_utf16(std::string_view text) {
    static_assert(sizeof(Unit) >= 2);
    std::basic_string<Unit> out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t cp = 0;
        std::uint32_t min = 0;
        if (lead < 0x80) {
            length = 1, cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, cp = lead & 0x1F, min = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, cp = lead & 0x0F, min = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, cp = lead & 0x07, min = 0x10000;
        } else {
            return std::nullopt;
        }
        if (text.size() - i < length) return std::nullopt;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            cp = (cp << 6) | (next & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<Unit>(0xD800 + (cp >> 10));
            out += static_cast<Unit>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<Unit>(cp);
        }
        i += length;
    }
    return out;
}

}  // namespace pellora::platform::windows
