#pragma once
// Redirects, followed the same way on every platform: the clients themselves
// follow none, this wrapper follows 301, 302, 303, 307 and 308 answers that name
// a Location, at most max_redirects in a row, never from HTTPS to anything else,
// all within the request's one total time.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/http_client.hpp"

namespace pellora {

inline constexpr int max_redirects = 5;

// `single`, which follows no redirect itself, made to follow them.
std::unique_ptr<HttpClient> following_redirects(std::unique_ptr<HttpClient> single);

// `reference` (a Location field) resolved against the absolute http(s) URL `base`,
// without a fragment; none unless the result is an http(s) URL of printable ASCII.
std::optional<std::string> resolve_url(std::string_view base, std::string_view reference);

}  // namespace pellora
