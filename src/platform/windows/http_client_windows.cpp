#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <climits>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "base/http_redirects.hpp"
#include "platform/http.hpp"
#include "platform/windows/win32_util.hpp"
#include "platform/windows/winhttp_functions.hpp"
#include "platform/windows/winhttp_request_windows.hpp"

namespace pellora::platform {
namespace {

using windows::WinHttpFunctions;

struct InternetDeleter {
    const WinHttpFunctions* http = nullptr;
    void operator()(HINTERNET handle) const { http->close_handle(handle); }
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
std::string last_error(const WinHttpFunctions& http, DWORD code = GetLastError()) {
    std::string text = windows::error_text(code, http.module);
    const std::string_view words = own_words(code);
    if (text == "error " + std::to_string(code) && !words.empty()) {
        text = std::string(words) + " (" + text + ")";
    }
    return text;
}

// One text header of the response; nothing when it is absent.
std::optional<std::wstring> query_text(const WinHttpFunctions& http, HINTERNET request,
                                       DWORD what) {
    DWORD size = 0;
    http.query_headers(request, what, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                       WINHTTP_NO_HEADER_INDEX);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return std::nullopt;
    std::wstring text(size / sizeof(wchar_t), L'\0');
    if (!http.query_headers(request, what, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &size,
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

std::optional<HttpHead> read_head(const WinHttpFunctions& http, HINTERNET request) {
    DWORD status = 0;
    DWORD size = sizeof(status);
    if (!http.query_headers(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                            WINHTTP_HEADER_NAME_BY_INDEX, &status, &size,
                            WINHTTP_NO_HEADER_INDEX)) {
        return std::nullopt;
    }
    HttpHead head;
    head.status = static_cast<int>(status);
    if (const auto reason = query_text(http, request, WINHTTP_QUERY_STATUS_TEXT)) {
        head.reason = windows::to_utf8(*reason, windows::InvalidUtf16::replace).value_or("");
        head.reason = std::string(trim(head.reason));
    }
    if (head.reason.empty()) head.reason = std::string(standard_reason(head.status));
    if (const auto location = query_text(http, request, WINHTTP_QUERY_LOCATION)) {
        head.location = windows::to_utf8(*location, windows::InvalidUtf16::replace).value_or("");
    }
    // Only an exact decimal length counts, as the Linux client reads it.
    if (const auto field = query_text(http, request, WINHTTP_QUERY_CONTENT_LENGTH)) {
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

int clamp_ms(std::chrono::milliseconds limit) {
    return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(limit.count(), 1, INT_MAX));
}

std::string timed_out(std::chrono::milliseconds total) {
    return "the request timed out after " + std::to_string(total.count()) + " ms";
}

class WinHttpClient final : public HttpClient {
  public:
    HttpOutcome stream(const std::string& url, const HttpLimits& limits, const HeadCheck& accept,
                       const BodySink& sink) override {
        const auto deadline = std::chrono::steady_clock::now() + limits.total;
        HttpOutcome outcome;
        const auto& loaded = windows::winhttp();
        if (!loaded) {
            outcome.error = "cannot start an HTTP client: " + loaded.error();
            return outcome;
        }
        const WinHttpFunctions& http = *loaded;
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
        if (!http.crack_url(wide->c_str(), static_cast<DWORD>(wide->size()), 0, &parts)) {
            outcome.error = last_error(http);
            return outcome;
        }
        const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
        std::wstring target(parts.lpszUrlPath, parts.dwUrlPathLength);
        // A fragment never leaves the client; the query goes with the path.
        const std::wstring_view extra(parts.lpszExtraInfo, parts.dwExtraInfoLength);
        target += extra.substr(0, extra.find(L'#'));
        if (target.empty()) target = L"/";

        const Internet session(
            http.open(L"Pellora", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                      WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC),
            InternetDeleter{&http});
        if (!session) {
            outcome.error = "cannot start an HTTP client: " + last_error(http);
            return outcome;
        }
        // Name lookup and connecting within the connect limit; every step also
        // within the total, which the request keeps itself.
        const int connect = std::min(clamp_ms(limits.connect), clamp_ms(limits.total));
        http.set_timeouts(session.get(), connect, connect, clamp_ms(limits.total),
                          clamp_ms(limits.total));
        const Internet connection(http.connect(session.get(), host.c_str(), parts.nPort, 0),
                                  InternetDeleter{&http});
        // Sent as given: WinHTTP escapes nothing, certificates are checked.
        const DWORD flags = WINHTTP_FLAG_ESCAPE_DISABLE | WINHTTP_FLAG_ESCAPE_DISABLE_QUERY |
                            (parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0);
        HINTERNET opened =
            connection ? http.open_request(connection.get(), L"GET", target.c_str(), nullptr,
                                           WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, flags)
                       : nullptr;
        if (!opened) {
            outcome.error = last_error(http);
            return outcome;
        }
        // Redirects are followed above this client, the same way on every platform.
        DWORD no_redirects = WINHTTP_DISABLE_REDIRECTS;
        http.set_option(opened, WINHTTP_OPTION_DISABLE_FEATURE, &no_redirects,
                        sizeof(no_redirects));
        windows::TimedRequest request(http, opened, deadline);
        const auto error_of = [&](DWORD code) {
            return request.timed_out() ? timed_out(limits.total) : last_error(http, code);
        };

        if (const DWORD sent = request.send(); sent != ERROR_SUCCESS) {
            outcome.error = error_of(sent);
            return outcome;
        }
        if (const DWORD received = request.receive(); received != ERROR_SUCCESS) {
            outcome.error = error_of(received);
            return outcome;
        }
        outcome.head = read_head(http, request.handle());
        if (!outcome.head) {
            outcome.error = "unreadable response: " + last_error(http);
            return outcome;
        }
        if (accept && !accept(*outcome.head)) {
            outcome.declined = true;  // closing the request drops the body unread
            return outcome;
        }
        const auto announced = outcome.head->content_length;
        if (announced && *announced > limits.max_body) {
            outcome.error = body_limit_error(limits.max_body);
            return outcome;
        }
        std::uint64_t received = 0;
        for (;;) {
            std::span<const char> piece;
            if (const DWORD read = request.read(piece); read != ERROR_SUCCESS) {
                outcome.error = error_of(read);
                return outcome;
            }
            if (piece.empty()) break;
            if (piece.size() > limits.max_body - received) {
                outcome.error = body_limit_error(limits.max_body);
                return outcome;
            }
            received += piece.size();
            if (auto taken = sink(std::string_view(piece.data(), piece.size())); !taken) {
                outcome.error = std::move(taken).error();
                return outcome;
            }
        }
        // Should a connection close early without an error, the announced length tells.
        if (announced && received < *announced) {
            outcome.error = "the connection closed after " + std::to_string(received) + " of " +
                            std::to_string(*announced) + " bytes";
        }
        return outcome;
    }
};

}  // namespace

std::unique_ptr<HttpClient> make_http_client() {
    return following_redirects(std::make_unique<WinHttpClient>());
}

}  // namespace pellora::platform
