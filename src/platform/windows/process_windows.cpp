#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <shellapi.h>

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
// test harness) is kept; anything else (no handle, or a console this GUI
// process is not attached to) leads nowhere.
bool redirected(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
    const DWORD type = GetFileType(handle);
    return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
}

}  // namespace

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

void attach_parent_console() {
    const bool out_kept = redirected(STD_OUTPUT_HANDLE);
    const bool err_kept = redirected(STD_ERROR_HANDLE);
    if (out_kept && err_kept) return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;  // started from no console
    // The C runtime's streams were set up from the handles at start; point the
    // ones that led nowhere at the console now attached.
    if (!out_kept) std::freopen("CONOUT$", "w", stdout);
    if (!err_kept) std::freopen("CONOUT$", "w", stderr);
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
