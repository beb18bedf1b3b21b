#pragma once
// The script that sends links to other sites to the default browser.
#include <string_view>

namespace pellora::app {

// The script every page gets after it has loaded.
std::string_view external_link_script();

// Byte-exact, case-sensitive "http://" or "https://" prefix.
bool is_browser_url(std::string_view url);

}  // namespace pellora::app
