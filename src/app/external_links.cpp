#include "app/external_links.hpp"

#include "platform/open_url.hpp"

namespace pellora::embedded {
extern const std::string_view external_links_js;
}

namespace pellora::app {

std::string_view external_link_script() {
    return embedded::external_links_js;
}

bool is_browser_url(std::string_view url) {
    return url.starts_with("http://") || url.starts_with("https://");
}

desktop::CommandOutcome open_external(const std::string& url) {
    if (is_browser_url(url)) platform::open_in_browser(url);
    return desktop::CommandOutcome();
}

}  // namespace pellora::app
