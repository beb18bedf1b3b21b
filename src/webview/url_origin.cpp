#include "webview/url_origin.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace pellora::webview {

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    std::ranges::transform(out, out.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool is_hex(unsigned char c) {
    return std::isxdigit(c) != 0;
}

// Only an IPv6 literal goes in brackets: hex groups, colons, and a dotted tail.
bool valid_ipv6_literal(std::string_view inside) {
    return inside.find(':') != std::string_view::npos &&
           std::ranges::all_of(inside,
                               [](unsigned char c) { return is_hex(c) || c == ':' || c == '.'; });
}

bool valid_host(std::string_view host) {
    if (host.empty()) return false;
    if (host.front() == '[')
        return host.size() > 2 && host.back() == ']' &&
               valid_ipv6_literal(host.substr(1, host.size() - 2));
    // A colon here would be a second port.
    return std::ranges::none_of(host, [](unsigned char c) {
        return c <= ' ' || c == '[' || c == ']' || c == '%' || c == '\\' || c == ':' || c >= 0x7f;
    });
}

bool all_digits(std::string_view text) {
    return std::ranges::all_of(text, [](unsigned char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string origin_of_url(std::string_view url) {
    const auto colon = url.find(':');
    if (colon == std::string_view::npos) return "null";
    const std::string scheme = lower(url.substr(0, colon));
    if (scheme != "http" && scheme != "https") return "null";
    std::string_view rest = url.substr(colon + 1);
    if (!rest.starts_with("//")) return "null";
    rest.remove_prefix(2);
    // Backslashes end the authority as slashes do in http(s) URLs.
    std::string_view authority = rest.substr(0, rest.find_first_of("/\\?#"));
    if (const auto at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);

    std::string_view host = authority;
    std::string_view port;
    const auto bracket = authority.rfind(']');
    const auto port_colon = authority.rfind(':');
    if (port_colon != std::string_view::npos &&
        (bracket == std::string_view::npos || port_colon > bracket)) {
        host = authority.substr(0, port_colon);
        port = authority.substr(port_colon + 1);
    }
    if (!valid_host(host)) return "null";

    std::string origin = scheme;
    origin.append("://").append(lower(host));
    if (port.empty()) return origin;
    if (!all_digits(port)) return "null";
    unsigned number = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
    if (error != std::errc() || end != port.data() + port.size() || number > 65535) return "null";
    const unsigned default_port = scheme == "http" ? 80 : 443;
    if (number != default_port) origin.append(":").append(std::to_string(number));
    return origin;
}

bool url_in_origins(std::string_view url, const std::vector<std::string>& origins) {
    const std::string origin = origin_of_url(url);
    return origin != "null" && std::ranges::find(origins, origin) != origins.end();
}

}  // namespace pellora::webview
