#include "platform/windows/win32_util.hpp"

#include <shlobj.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <limits>

namespace pellora::platform::windows {

std::optional<std::string> to_utf8(std::wstring_view text, InvalidUtf16 mode) {
    if (text.empty()) return std::string();
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return std::nullopt;
    }
    const DWORD flags = mode == InvalidUtf16::reject ? WC_ERR_INVALID_CHARS : 0;
    const int length = static_cast<int>(text.size());
    const int needed =
        WideCharToMultiByte(CP_UTF8, flags, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return std::nullopt;
    std::string out(static_cast<std::size_t>(needed), '\0');
    if (WideCharToMultiByte(CP_UTF8, flags, text.data(), length, out.data(), needed, nullptr,
                            nullptr) != needed) {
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
    const int needed =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (needed <= 0) return std::nullopt;
    std::wstring out(static_cast<std::size_t>(needed), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, out.data(),
                            needed) != needed) {
        return std::nullopt;
    }
    return out;
}

std::string error_text(DWORD code, HMODULE messages) {
    std::array<wchar_t, 512> buffer{};
    DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    if (messages) flags |= FORMAT_MESSAGE_FROM_HMODULE;
    const DWORD length = FormatMessageW(flags, messages, code, 0, buffer.data(),
                                        static_cast<DWORD>(buffer.size()), nullptr);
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

Result<> write_all(HANDLE handle, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto chunk = static_cast<DWORD>(
            std::min<std::size_t>(bytes.size(), std::numeric_limits<DWORD>::max()));
        DWORD written = 0;
        if (!WriteFile(handle, bytes.data(), chunk, &written, nullptr)) {
            return fail(error_text(GetLastError()));
        }
        bytes.remove_prefix(written);
    }
    return {};
}

Result<> write_and_flush(HANDLE file, std::string_view bytes) {
    if (auto written = write_all(file, bytes); !written) return written;
    if (!FlushFileBuffers(file)) return fail(error_text(GetLastError()));
    return {};
}

std::optional<std::filesystem::path> known_folder(REFKNOWNFOLDERID id) {
    wchar_t* raw = nullptr;
    const HRESULT result = SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &raw);
    // The buffer is freed even when the call fails.
    const CoTaskString path(raw);
    if (FAILED(result) || !path || !*path) return std::nullopt;
    return std::filesystem::path(path.get());
}

void register_window_class(const wchar_t* name) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.lpszClassName = name;
    RegisterClassExW(&window_class);
}

std::string hresult_text(HRESULT result) {
    std::array<char, 16> hex{};
    std::snprintf(hex.data(), hex.size(), "%08lX", static_cast<unsigned long>(result));
    return std::string("HRESULT 0x") + hex.data();
}

void make_per_monitor_dpi_aware() {
    // Looked up at run time so systems older than the call still start.
    if (const HMODULE user32 = GetModuleHandleW(L"user32.dll")) {
        if (const FARPROC proc = GetProcAddress(user32, "SetProcessDpiAwarenessContext")) {
            const auto set_context = std::bit_cast<decltype(&SetProcessDpiAwarenessContext)>(proc);
            set_context(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
        }
    }
}

}  // namespace pellora::platform::windows
