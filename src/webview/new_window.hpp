#pragma once
// What becomes of a page's request for a new window, the same on every engine:
// no page ever gets a window of its own; another site's page that the user
// asked for opens in the default browser instead.
#include <string_view>

namespace pellora::webview {

enum class NewWindow { refuse, open_in_browser };

// For a request to show `url`, made by the page at `page_url`.
NewWindow new_window_decision(std::string_view url, std::string_view page_url, bool user_initiated);

}  // namespace pellora::webview
