#pragma once
// This platform's HTTP client.
#include <memory>

#include "base/http_client.hpp"

namespace pellora::platform {

// This platform's HTTP client (libcurl on Linux, WinHTTP on Windows): no extra
// headers, the limits each request gives, redirects followed as
// base/http_redirects.hpp says.
std::unique_ptr<HttpClient> make_http_client();

}  // namespace pellora::platform
