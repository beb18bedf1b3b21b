#pragma once
#include <memory>

#include "flea/http_client.hpp"

namespace pellora::ext {

// libcurl with its default settings: no timeout, no extra headers, no redirects.
std::unique_ptr<flea::HttpClient> make_curl_client();

}  // namespace pellora::ext
