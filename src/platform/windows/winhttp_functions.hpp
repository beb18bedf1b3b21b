#pragma once
// WinHTTP's entry points, from the system folder's winhttp.dll, loaded when the
// first request needs them. The executable does not import the DLL: it is not one
// of the system's known DLLs, so an import would be looked for beside the
// executable first, where a planted copy would load before main.
#include <windows.h>

#include <winhttp.h>

#include "base/result.hpp"

namespace pellora::platform::windows {

struct WinHttpFunctions {
    HMODULE module = nullptr;  // holds WinHTTP's error texts
    decltype(&WinHttpOpen) open = nullptr;
    decltype(&WinHttpConnect) connect = nullptr;
    decltype(&WinHttpOpenRequest) open_request = nullptr;
    decltype(&WinHttpCrackUrl) crack_url = nullptr;
    decltype(&WinHttpSetOption) set_option = nullptr;
    decltype(&WinHttpSetTimeouts) set_timeouts = nullptr;
    decltype(&WinHttpSetStatusCallback) set_status_callback = nullptr;
    decltype(&WinHttpSendRequest) send_request = nullptr;
    decltype(&WinHttpReceiveResponse) receive_response = nullptr;
    decltype(&WinHttpQueryHeaders) query_headers = nullptr;
    decltype(&WinHttpQueryDataAvailable) query_data_available = nullptr;
    decltype(&WinHttpReadData) read_data = nullptr;
    decltype(&WinHttpCloseHandle) close_handle = nullptr;
};

// Loaded once for the process and never freed; or why it cannot be.
const Result<WinHttpFunctions>& winhttp();

}  // namespace pellora::platform::windows
