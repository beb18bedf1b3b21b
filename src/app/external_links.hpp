#pragma once
#include <string>

#include "desktop/shell.hpp"

namespace pellora::app {

// The script every page gets after it has loaded.
std::string_view external_link_script();

// Byte-exact, case-sensitive "http://" or "https://" prefix.
bool is_browser_url(std::string_view url);

// Page command: opens http(s) URLs in the default browser; always null.
desktop::CommandOutcome open_external(const std::string& url);

}  // namespace pellora::app
