#include "platform/windows/win32_util.hpp"

#include <algorithm>
#include <array>
#include <limits>

namespace pellora::platform::windows {

std::optional<std::string> to_utf8(std::wstring_view text, InvalidUtf16 mode) {
    if (text.empty()) return std::string();
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return std::nullopt;
    }
    const win32::DWORD flags = mode == InvalidUtf16::reject ? win32::wc_err_invalid_chars : 0;
    const int length = static_cast<int>(text.size());
    const int needed = win32::WideCharToMultiByte(win32::cp_utf8, flags, text.data(), length,
                                                  nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return std::nullopt;
    std::string out(static_cast<std::size_t>(needed), '\0');
    if (win32::WideCharToMultiByte(win32::cp_utf8, flags, text.data(), length, out.data(), needed,
                                   nullptr, nullptr) != needed) {
        return std::nullopt;
    }
    return out;
}

std::optional<std::wstring> to_wide(std::string_view text) {
    if (text.empty()) return std::wstring();
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return std::nullopt;
    }
    const int length = static_cast<int>(text.size());
    const int needed = win32::MultiByteToWideChar(win32::cp_utf8, win32::mb_err_invalid_chars,
                                                  text.data(), length, nullptr, 0);
    if (needed <= 0) return std::nullopt;
    std::wstring out(static_cast<std::size_t>(needed), L'\0');
    if (win32::MultiByteToWideChar(win32::cp_utf8, win32::mb_err_invalid_chars, text.data(), length,
                                   out.data(), needed) != needed) {
        return std::nullopt;
    }
    return out;
}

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

std::optional<std::string> write_all(win32::HANDLE handle, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto chunk = static_cast<win32::DWORD>(
            std::min<std::size_t>(bytes.size(), std::numeric_limits<win32::DWORD>::max()));
        win32::DWORD written = 0;
        if (!win32::WriteFile(handle, bytes.data(), chunk, &written, nullptr)) {
            return error_text(win32::GetLastError());
        }
        bytes.remove_prefix(written);
    }
    return std::nullopt;
}

std::optional<std::string> write_and_flush(win32::HANDLE file, std::string_view bytes) {
    if (auto failed = write_all(file, bytes)) return failed;
    if (!win32::FlushFileBuffers(file)) return error_text(win32::GetLastError());
    return std::nullopt;
}

}  // namespace pellora::platform::windows
