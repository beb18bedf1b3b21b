#include "platform/http.hpp"

#include "base/http_redirects.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <mutex>
#include <optional>
#include <string_view>

namespace pellora::platform {
namespace {

struct Transfer {
    const HeadCheck* accept = nullptr;
    const BodySink* sink = nullptr;
    std::uint64_t max_body = 0;
    HttpHead head;
    bool head_complete = false;
    bool declined = false;
    bool over_limit = false;
    std::uint64_t received = 0;
    std::optional<std::string> sink_error;
};

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' ||
                             text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// "HTTP/1.1 404 Not Found" -> 404, "Not Found"; HTTP/2 lines have no phrase.
void read_status_line(std::string_view line, HttpHead& head) {
    head = {};
    const auto first = line.find(' ');
    if (first == std::string_view::npos) return;
    std::string_view rest = line.substr(first + 1);
    const auto second = rest.find(' ');
    const std::string_view code = rest.substr(0, second);
    std::from_chars(code.data(), code.data() + code.size(), head.status);
    head.reason =
        second == std::string_view::npos ? "" : std::string(trim(rest.substr(second + 1)));
    if (head.reason.empty()) head.reason = std::string(standard_reason(head.status));
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::string_view raw(data, size * count);
    const std::string_view line = trim(raw);
    if (raw.starts_with("HTTP/")) {
        read_status_line(line, transfer.head);
        transfer.head_complete = false;
    } else if (line.empty()) {
        // End of a header block; an interim 1xx block is followed by the real one.
        if (transfer.head.status >= 200 || transfer.head.status < 100) {
            transfer.head_complete = true;
            if (transfer.accept && !(*transfer.accept)(transfer.head)) {
                transfer.declined = true;
                return 0;  // aborts before any body byte is read
            }
            if (transfer.head.content_length && *transfer.head.content_length > transfer.max_body) {
                transfer.over_limit = true;
                return 0;
            }
        }
    } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
        const std::string_view name = trim(line.substr(0, colon));
        if (equals_ignoring_case(name, "location")) {
            transfer.head.location = std::string(trim(line.substr(colon + 1)));
        } else if (equals_ignoring_case(name, "content-length")) {
            const std::string_view value = trim(line.substr(colon + 1));
            std::uint64_t length = 0;
            const auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), length);
            if (error == std::errc() && end == value.data() + value.size()) {
                transfer.head.content_length = length;
            }
        }
    }
    return size * count;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    if (size * count > transfer.max_body - transfer.received) {
        transfer.over_limit = true;
        return 0;  // aborts the transfer
    }
    transfer.received += size * count;
    if (auto taken = (*transfer.sink)(std::string_view(data, size * count)); !taken) {
        transfer.sink_error = std::move(taken).error();
        return 0;
    }
    return size * count;
}

long at_least_1ms(std::chrono::milliseconds limit) {
    return static_cast<long>(std::max<std::chrono::milliseconds::rep>(limit.count(), 1));
}

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};

class CurlClient final : public HttpClient {
  public:
    HttpOutcome stream(const std::string& url, const HttpLimits& limits, const HeadCheck& accept,
                       const BodySink& sink) override {
        static std::once_flag global;
        std::call_once(global, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

        HttpOutcome outcome;
        std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
        if (!easy) {
            outcome.error = "cannot start an HTTP client";
            return outcome;
        }
        Transfer transfer;
        transfer.accept = &accept;
        transfer.sink = &sink;
        transfer.max_body = limits.max_body;
        char error_text[CURL_ERROR_SIZE] = {};
        curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy.get(), CURLOPT_HEADERFUNCTION, on_header);
        curl_easy_setopt(easy.get(), CURLOPT_HEADERDATA, &transfer);
        curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, on_body);
        curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(easy.get(), CURLOPT_ERRORBUFFER, error_text);
        curl_easy_setopt(easy.get(), CURLOPT_NOSIGNAL, 1L);  // worker threads
        // 0 would mean "no limit" to curl; a limit of 0 ms is 1 ms here.
        curl_easy_setopt(easy.get(), CURLOPT_CONNECTTIMEOUT_MS, at_least_1ms(limits.connect));
        curl_easy_setopt(easy.get(), CURLOPT_TIMEOUT_MS, at_least_1ms(limits.total));
        const CURLcode code = curl_easy_perform(easy.get());

        outcome.declined = transfer.declined;
        if (transfer.head_complete) outcome.head = transfer.head;
        if (transfer.over_limit) {
            outcome.error = body_limit_error(limits.max_body);
        } else if (transfer.sink_error) {
            outcome.error = std::move(transfer.sink_error);
        } else if (code != CURLE_OK && !transfer.declined) {
            outcome.error = error_text[0] ? std::string(error_text) : curl_easy_strerror(code);
        }
        return outcome;
    }
};

}  // namespace

std::unique_ptr<HttpClient> make_http_client() {
    return following_redirects(std::make_unique<CurlClient>());
}

}  // namespace pellora::platform
