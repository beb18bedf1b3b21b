#pragma once
#include <memory>

#include "base/http_client.hpp"

namespace pellora::platform {

// This platform's HTTP client (libcurl on Linux), with its default settings:
// no timeout, no extra headers.
std::unique_ptr<HttpClient> make_http_client();

}  // namespace pellora::platform
