#pragma once
// One HTTP GET, as the language-data and update code need it. The real clients
// are under src/platform (libcurl, WinHTTP); tests use fakes and loopback servers.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace pellora {

// The status line and the one header that matters, known before any body byte.
struct HttpHead {
    int status = 0;
    std::string reason;  // from the status line; a standard phrase when the line has none
    std::optional<std::uint64_t> content_length;         // announced exact length
    std::optional<std::string> location = std::nullopt;  // the Location field, as sent
};

struct HttpOutcome {
    // Empty when no response arrived: `error` then tells why the request failed.
    std::optional<HttpHead> head;
    // The head callback declined the body; nothing of it was read.
    bool declined = false;
    // With a head: reading the body failed.
    std::optional<std::string> error;
    std::string body;  // every byte received, counted by the client itself (get() only)
};

// Returns false to stop the transfer before the body is read.
using HeadCheck = std::function<bool(const HttpHead&)>;

// Takes the body piece by piece as it arrives; a failure ends the transfer with
// its text as the outcome's error.
using BodySink = std::function<Result<>(std::string_view bytes)>;

// Long enough for a slow network, short enough that a dead server is noticed.
inline constexpr std::chrono::milliseconds http_connect_timeout = std::chrono::seconds(15);

// What one request may take. Going past any of them ends the request with `error`
// set; the body then holds at most `max_body` bytes.
struct HttpLimits {
    std::uint64_t max_body = 0;
    std::chrono::milliseconds connect = http_connect_timeout;
    std::chrono::milliseconds total{0};  // the whole request, body included
    friend bool operator==(const HttpLimits&, const HttpLimits&) = default;
};

class HttpClient {
  public:
    virtual ~HttpClient() = default;
    // One GET of `url` exactly as given; nothing past `limits.max_body` is read.
    // The body goes to `sink` as it arrives and is not kept.
    virtual HttpOutcome stream(const std::string& url, const HttpLimits& limits,
                               const HeadCheck& accept, const BodySink& sink) = 0;
    // The same, with the body kept whole in the outcome.
    HttpOutcome get(const std::string& url, const HttpLimits& limits, const HeadCheck& accept);
};

// The error of a body over `max_body` bytes, announced or as it arrives.
std::string body_limit_error(std::uint64_t max_body);

// "404 Not Found": the code and its reason phrase.
std::string status_text(const HttpHead& head);

// The standard reason phrase of `status` (HTTP/2 status lines carry none).
std::string_view standard_reason(int status);

}  // namespace pellora
