#pragma once
// Opening a web address in the desktop's default browser.
#include <string>

namespace pellora::platform {

// Hands an http(s) URL to the desktop's default browser as one argument, never
// through a shell. Failures are not reported.
void open_in_browser(const std::string& url);

}  // namespace pellora::platform
