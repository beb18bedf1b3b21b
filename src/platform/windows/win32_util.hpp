#pragma once
// Small shared pieces of the Win32 layer: an owning kernel handle and text
// conversion at the API boundary.
#include <windows.h>

#include <objbase.h>
#include <shtypes.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.hpp"

namespace pellora::platform::windows {

// Owns one kernel object handle; null and INVALID_HANDLE_VALUE both mean none.
class Handle {
  public:
    Handle() = default;
    explicit Handle(HANDLE handle) : handle_(handle) {}
    Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { reset(); }

    HANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
    void reset() {
        if (*this) CloseHandle(handle_);
        handle_ = nullptr;
    }

  private:
    HANDLE handle_ = nullptr;
};

enum class InvalidUtf16 { reject, replace };

// UTF-16 to UTF-8. Unpaired surrogates either fail the conversion or become U+FFFD.
std::optional<std::string> to_utf8(std::wstring_view text, InvalidUtf16 mode);

// Strict UTF-8 to UTF-16: malformed input fails.
std::optional<std::wstring> to_wide(std::string_view text);

// The system's description of an error code, with the code itself. Codes of a
// library with its own messages (WinHTTP's) are looked up in `messages` first.
std::string error_text(DWORD code, HMODULE messages = nullptr);

// A string the system allocated for the caller with CoTaskMemAlloc.
struct CoTaskMemFreer {
    void operator()(wchar_t* text) const { CoTaskMemFree(text); }
};
using CoTaskString = std::unique_ptr<wchar_t, CoTaskMemFreer>;

// A known folder of the current user (e.g. FOLDERID_LocalAppData); none when the
// system has none.
std::optional<std::filesystem::path> known_folder(REFKNOWNFOLDERID id);

// Registers a window class of this module whose messages go to DefWindowProcW
// until a window is given its own procedure; again for the same name is harmless.
void register_window_class(const wchar_t* name);

// "HRESULT 0x80004005": how COM results are shown, as the system's texts for
// them are often empty or misleading.
std::string hresult_text(HRESULT result);

// Makes the process per-monitor DPI aware (version 2), so that every position
// and size it handles is in physical pixels; a failure leaves the default.
void make_per_monitor_dpi_aware();

// Writes all of `bytes` to a file or pipe; the system's error text on failure.
Result<> write_all(HANDLE handle, std::string_view bytes);

// Writes all of `bytes` to a file and flushes them to the disk.
Result<> write_and_flush(HANDLE file, std::string_view bytes);

}  // namespace pellora::platform::windows
