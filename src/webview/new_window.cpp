#include "webview/new_window.hpp"

#include "webview/url_origin.hpp"

namespace pellora::webview {

NewWindow new_window_decision(std::string_view url, std::string_view page_url,
                              bool user_initiated) {
    // Nothing opens without the user's act, and neither the page's own site nor
    // anything that is not a web address goes to the browser.
    const std::string origin = origin_of_url(url);
    if (!user_initiated || origin == "null" || origin == origin_of_url(page_url))
        return NewWindow::refuse;
    return NewWindow::open_in_browser;
}

}  // namespace pellora::webview
