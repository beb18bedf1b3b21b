#include "app/external_links.hpp"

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

}  // namespace pellora::app
