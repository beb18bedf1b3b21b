#pragma once
// One HTTP GET, as the language-data and update code need it. The real client
// is libcurl's (src/ext/http_curl); tests use fakes and loopback servers.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace pellora::flea {

// The status line and the one header that matters, known before any body byte.
struct HttpHead {
    int status = 0;
    std::string reason;  // from the status line; a standard phrase when the line has none
    std::optional<std::uint64_t> content_length;  // announced exact length
};

struct HttpOutcome {
    // Empty when no response arrived: `error` then tells why the request failed.
    std::optional<HttpHead> head;
    // The head callback declined the body; nothing of it was read.
    bool declined = false;
    // With a head: reading the body failed.
    std::optional<std::string> error;
    std::string body;  // every byte received, counted by the client itself
};

// Returns false to stop the transfer before the body is read.
using HeadCheck = std::function<bool(const HttpHead&)>;

class HttpClient {
  public:
    virtual ~HttpClient() = default;
    // One GET of `url` exactly as given, default settings, no timeout.
    virtual HttpOutcome get(const std::string& url, const HeadCheck& accept) = 0;
};

// "404 Not Found": the code and its reason phrase.
std::string status_text(const HttpHead& head);

// The standard reason phrase of `status` (HTTP/2 status lines carry none).
std::string_view standard_reason(int status);

}  // namespace pellora::flea
