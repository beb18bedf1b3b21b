#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/helper_devices.hpp"
#include "platform/process.hpp"
#include "platform/windows/win32_util.hpp"

namespace pellora::platform {
namespace {

struct LocalFreeDeleter {
    void operator()(wchar_t** memory) const { LocalFree(memory); }
};

// A file or a pipe that the starter set up (`pellora --version > out.txt`, a
// test harness) is written to; anything else (no handle, or a console this GUI
// process is not attached to) leads nowhere.
bool redirected(HANDLE handle) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
    const DWORD type = GetFileType(handle);
    return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
}

std::string with_windows_line_ends(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

}  // namespace

void limit_library_search() {
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

std::vector<std::string> command_line(int argc, char** argv) {
    // The C runtime's argv is in the ANSI code page and loses characters; the
    // wide command line has them all.
    int count = 0;
    std::unique_ptr<wchar_t*, LocalFreeDeleter> wide(CommandLineToArgvW(GetCommandLineW(), &count));
    if (!wide || count < 0) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> args;
    args.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        args.push_back(
            windows::to_utf8(wide.get()[i], windows::InvalidUtf16::reject).value_or(std::string()));
    }
    return args;
}

bool print_to_terminal(std::string_view text) {
    const std::string lines = with_windows_line_ends(text);
    if (const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE); redirected(out)) {
        return windows::write_all(out, lines).has_value();
    }
    // Access denied means a console is attached already (Wine attaches its GUI
    // programs to their starter's); any other failure, that there is none.
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED)
        return false;
    const windows::Handle console(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                              OPEN_EXISTING, 0, nullptr));
    const auto wide = windows::to_wide(lines);
    if (!console || !wide) return false;
    // The console takes UTF-16, whatever its code page.
    for (std::size_t done = 0; done < wide->size();) {
        DWORD written = 0;
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(wide->size() - done, 8192));
        if (!WriteConsoleW(console.get(), wide->data() + done, chunk, &written, nullptr) ||
            written == 0) {
            return false;
        }
        done += written;
    }
    return true;
}

void prepare_helper_process() {
    windows::make_per_monitor_dpi_aware();
    // The wire protocol is bytes: no CR/LF translation, no Ctrl-Z end of file.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}

Result<std::filesystem::path> current_executable() {
    std::wstring buffer(260, L'\0');
    for (;;) {
        const auto size = static_cast<DWORD>(buffer.size());
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), size);
        if (length == 0) return fail(windows::error_text(GetLastError()));
        if (length < size) {
            buffer.resize(length);
            return std::filesystem::path(buffer);
        }
        // Truncated: the full path did not fit.
        if (buffer.size() >= 32768 * 2) return fail("the executable's path is too long");
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace pellora::platform
