#include "platform/windows/win32_util.hpp"

#include <array>

namespace pellora::platform::windows {

std::string error_text(win32::DWORD code) {
    std::array<wchar_t, 512> buffer{};
    const win32::DWORD length = win32::FormatMessageW(
        win32::format_message_from_system | win32::format_message_ignore_inserts, nullptr, code, 0,
        buffer.data(), static_cast<win32::DWORD>(buffer.size()), nullptr);
    std::string text;
    if (length > 0) {
        std::wstring_view message(buffer.data(), length);
        while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                                    message.back() == L' ' || message.back() == L'.')) {
            message.remove_suffix(1);
        }
        text = to_utf8(message, InvalidUtf16::replace).value_or(std::string());
    }
    const std::string number = "error " + std::to_string(code);
    return text.empty() ? number : text + " (" + number + ")";
}

}  // namespace pellora::platform::windows
