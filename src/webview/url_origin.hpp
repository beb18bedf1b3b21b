#pragma once
// The origin of an absolute URL, for engines that report a document's address
// rather than its origin: "scheme://host[:port]" as pages write location.origin.
#include <string>
#include <string_view>
#include <vector>

namespace pellora::webview {

// Lower-case scheme and host, no user information, the default port left out.
// "null" for anything but a well-formed http or https URL.
std::string origin_of_url(std::string_view url);

// Whether a document at `url` belongs to one of `origins` (exact comparison).
bool url_in_origins(std::string_view url, const std::vector<std::string>& origins);

}  // namespace pellora::webview
