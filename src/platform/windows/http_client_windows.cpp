#include <windows.h>

#include <winhttp.h>

#include <array>
#include <charconv>
#include <memory>
#include <string_view>

#include "platform/http.hpp"
#include "platform/windows/win32_util.hpp"

namespace pellora::platform {
namespace {

struct InternetDeleter {
    void operator()(HINTERNET handle) const { WinHttpCloseHandle(handle); }
};
using Internet = std::unique_ptr<void, InternetDeleter>;

// A few words for the commonest failures, for systems whose winhttp.dll has no texts (Wine).
std::string_view own_words(DWORD code) {
    switch (code) {
        case ERROR_WINHTTP_CANNOT_CONNECT:
            return "cannot connect to the server";
        case ERROR_WINHTTP_CONNECTION_ERROR:
            return "the connection failed";
        case ERROR_WINHTTP_NAME_NOT_RESOLVED:
            return "the server name cannot be resolved";
        case ERROR_WINHTTP_TIMEOUT:
            return "the request timed out";
        case ERROR_WINHTTP_INVALID_URL:
            return "the URL is not valid";
        case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
            return "the URL's scheme is not HTTP or HTTPS";
        case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
            return "the server's response is not valid";
        case ERROR_WINHTTP_SECURE_FAILURE:
            return "the server's certificate was refused";
        case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
            return "the secure connection failed";
        default:
            return {};
    }
}

// WinHTTP's codes have their texts in its own module, not the system's.
std::string last_error() {
    const DWORD code = GetLastError();
    std::string text = windows::error_text(code, GetModuleHandleW(L"winhttp.dll"));
    const std::string_view words = own_words(code);
    if (text == "error " + std::to_string(code) && !words.empty()) {
        text = std::string(words) + " (" + text + ")";
    }
    return text;
}

// One text header of the response; nothing when it is absent.
std::optional<std::wstring> query_text(HINTERNET request, DWORD what) {
    DWORD size = 0;
    WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER,
                        &size, WINHTTP_NO_HEADER_INDEX);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return std::nullopt;
    std::wstring text(size / sizeof(wchar_t), L'\0');
    if (!WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &size,
                             WINHTTP_NO_HEADER_INDEX)) {
        return std::nullopt;
    }
    text.resize(size / sizeof(wchar_t));
    return text;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

std::optional<flea::HttpHead> read_head(HINTERNET request) {
    DWORD status = 0;
    DWORD size = sizeof(status);
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size,
                             WINHTTP_NO_HEADER_INDEX)) {
        return std::nullopt;
    }
    flea::HttpHead head;
    head.status = static_cast<int>(status);
    if (const auto reason = query_text(request, WINHTTP_QUERY_STATUS_TEXT)) {
        head.reason = windows::to_utf8(*reason, windows::InvalidUtf16::replace).value_or("");
        head.reason = std::string(trim(head.reason));
    }
    if (head.reason.empty()) head.reason = std::string(flea::standard_reason(head.status));
    // Only an exact decimal length counts, as the Linux client reads it.
    if (const auto field = query_text(request, WINHTTP_QUERY_CONTENT_LENGTH)) {
        const std::string text =
            windows::to_utf8(*field, windows::InvalidUtf16::replace).value_or("");
        const std::string_view value = trim(text);
        std::uint64_t length = 0;
        const auto [end, error] =
            std::from_chars(value.data(), value.data() + value.size(), length);
        if (error == std::errc() && end == value.data() + value.size() && !value.empty()) {
            head.content_length = length;
        }
    }
    return head;
}

class WinHttpClient final : public flea::HttpClient {
  public:
    flea::HttpOutcome get(const std::string& url, const flea::HeadCheck& accept) override {
        flea::HttpOutcome outcome;
        const auto wide = windows::to_wide(url);
        if (!wide) {
            outcome.error = "the URL is not valid UTF-8";
            return outcome;
        }
        URL_COMPONENTS parts{};
        parts.dwStructSize = sizeof(parts);
        parts.dwHostNameLength = static_cast<DWORD>(-1);
        parts.dwUrlPathLength = static_cast<DWORD>(-1);
        parts.dwExtraInfoLength = static_cast<DWORD>(-1);
        if (!WinHttpCrackUrl(wide->c_str(), static_cast<DWORD>(wide->size()), 0, &parts)) {
            outcome.error = last_error();
            return outcome;
        }
        const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
        std::wstring target(parts.lpszUrlPath, parts.dwUrlPathLength);
        // A fragment never leaves the client; the query goes with the path.
        const std::wstring_view extra(parts.lpszExtraInfo, parts.dwExtraInfoLength);
        target += extra.substr(0, extra.find(L'#'));
        if (target.empty()) target = L"/";

        const Internet session(WinHttpOpen(L"Pellora", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                           WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
        if (!session) {
            outcome.error = "cannot start an HTTP client: " + last_error();
            return outcome;
        }
        // No timeout, as the interface promises; a stalled server is the caller's to abandon.
        WinHttpSetTimeouts(session.get(), 0, 0, 0, 0);
        const Internet connection(WinHttpConnect(session.get(), host.c_str(), parts.nPort, 0));
        // Sent as given: WinHTTP escapes nothing, certificates are checked.
        const DWORD flags = WINHTTP_FLAG_ESCAPE_DISABLE | WINHTTP_FLAG_ESCAPE_DISABLE_QUERY |
                            (parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0);
        const Internet request(
            connection ? WinHttpOpenRequest(connection.get(), L"GET", target.c_str(), nullptr,
                                            WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, flags)
                       : nullptr);
        if (!request ||
            !WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                                WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
            !WinHttpReceiveResponse(request.get(), nullptr)) {
            outcome.error = last_error();
            return outcome;
        }
        outcome.head = read_head(request.get());
        if (!outcome.head) {
            outcome.error = "unreadable response: " + last_error();
            return outcome;
        }
        if (accept && !accept(*outcome.head)) {
            outcome.declined = true;  // closing the request drops the body unread
            return outcome;
        }
        read_body(request.get(), outcome);
        return outcome;
    }

  private:
    static void read_body(HINTERNET request, flea::HttpOutcome& outcome) {
        std::array<char, 64 * 1024> buffer;
        for (;;) {
            DWORD got = 0;
            if (!WinHttpReadData(request, buffer.data(), static_cast<DWORD>(buffer.size()), &got)) {
                outcome.error = last_error();
                return;
            }
            if (got == 0) break;
            outcome.body.append(buffer.data(), got);
        }
        // Should a connection close early without an error, the announced length tells.
        const auto announced = outcome.head->content_length;
        if (announced && outcome.body.size() < *announced) {
            outcome.error = "the connection closed after " + std::to_string(outcome.body.size()) +
                            " of " + std::to_string(*announced) + " bytes";
        }
    }
};

}  // namespace

std::unique_ptr<flea::HttpClient> make_http_client() {
    return std::make_unique<WinHttpClient>();
}

}  // namespace pellora::platform
