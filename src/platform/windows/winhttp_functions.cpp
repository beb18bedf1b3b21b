#include "platform/windows/winhttp_functions.hpp"

#include <bit>
#include <string>

#include "platform/windows/win32_util.hpp"

namespace pellora::platform::windows {
namespace {

template <class Function>
bool find(HMODULE module, const char* name, Function& entry, std::string& missing) {
    const FARPROC found = GetProcAddress(module, name);
    if (!found) {
        missing = name;
        return false;
    }
    entry = std::bit_cast<Function>(found);
    return true;
}

Result<WinHttpFunctions> load() {
    WinHttpFunctions f;
    f.module = LoadLibraryExW(L"winhttp.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!f.module) return fail("cannot load winhttp.dll: " + error_text(GetLastError()));
    std::string missing;
    const HMODULE m = f.module;
    const bool all = find(m, "WinHttpOpen", f.open, missing) &&
                     find(m, "WinHttpConnect", f.connect, missing) &&
                     find(m, "WinHttpOpenRequest", f.open_request, missing) &&
                     find(m, "WinHttpCrackUrl", f.crack_url, missing) &&
                     find(m, "WinHttpSetOption", f.set_option, missing) &&
                     find(m, "WinHttpSetTimeouts", f.set_timeouts, missing) &&
                     find(m, "WinHttpSetStatusCallback", f.set_status_callback, missing) &&
                     find(m, "WinHttpSendRequest", f.send_request, missing) &&
                     find(m, "WinHttpReceiveResponse", f.receive_response, missing) &&
                     find(m, "WinHttpQueryHeaders", f.query_headers, missing) &&
                     find(m, "WinHttpQueryDataAvailable", f.query_data_available, missing) &&
                     find(m, "WinHttpReadData", f.read_data, missing) &&
                     find(m, "WinHttpCloseHandle", f.close_handle, missing);
    if (!all) return fail("winhttp.dll has no entry point " + missing);
    return f;
}

}  // namespace

const Result<WinHttpFunctions>& winhttp() {
    static const Result<WinHttpFunctions> loaded = load();
    return loaded;
}

}  // namespace pellora::platform::windows
