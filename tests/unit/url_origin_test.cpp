// Origins of the addresses an engine reports for a document: what the bridge
// and the navigation check compare with the granted origins.
#include <gtest/gtest.h>

#include "webview/url_origin.hpp"

namespace pellora::webview {
namespace {

TEST(UrlOrigin, IsSchemeHostAndPortAsPagesWriteIt) {
    struct Case {
        const char* url;
        const char* origin;
    };
    const Case cases[] = {
        {"http://localhost:3000/", "http://localhost:3000"},
        {"http://localhost:3000", "http://localhost:3000"},
        {"https://pellora.example/overlay/flea?x=1#top", "https://pellora.example"},
        {"HTTPS://Pellora.Example/", "https://pellora.example"},
        // Default ports are left out; others stay.
        {"https://pellora.example:443/", "https://pellora.example"},
        {"http://pellora.example:80/", "http://pellora.example"},
        {"http://pellora.example:443/", "http://pellora.example:443"},
        {"https://pellora.example:3000/", "https://pellora.example:3000"},
        // User information names no host.
        {"http://localhost:3000@evil.example/", "http://evil.example"},
        {"https://user:pw@pellora.example/", "https://pellora.example"},
        // A look-alike host is another origin, not a prefix match.
        {"http://localhost.evil.example:3000/", "http://localhost.evil.example:3000"},
        {"http://localhost:3000.evil.example/", "null"},
        {"http://[::1]:3000/", "http://[::1]:3000"},
        {"http://[::1]/", "http://[::1]"},
        {"http://localhost:3000\\@evil.example/", "http://localhost:3000"},
        // Opaque or malformed: "null".
        {"about:blank", "null"},
        {"data:text/html,<p>x</p>", "null"},
        {"file:///C:/page.html", "null"},
        {"javascript:alert(1)", "null"},
        {"http:localhost", "null"},
        {"http:///path", "null"},
        {"http://localhost:99999/", "null"},
        {"http://localhost:30x0/", "null"},
        {"http://local host/", "null"},
        {"", "null"},
        // More than one port, or a bracketed host that is no IPv6 literal.
        {"http://localhost:3000:80/", "null"},
        {"http://localhost:80:3000/", "null"},
        {"http://localhost::3000/", "null"},
        {"https://[pellora.app]/", "null"},
        {"https://[pellora.app]:443/", "null"},
        {"http://[::1]:3000:80/", "null"},
        {"http://[]/", "null"},
        {"http://[:/", "null"},
        {"http://[::ffff:127.0.0.1]:3000/", "http://[::ffff:127.0.0.1]:3000"},
        {"http://[::1%25eth0]/", "null"},
        // Digits only: no sign, space or other numbering.
        {"http://localhost:+3000/", "null"},
        {"http://localhost:-80/", "null"},
        {"http://localhost: 3000/", "null"},
        {"http://localhost:0x50/", "null"},
        {"http://localhost:03000/", "http://localhost:3000"},
    };
    for (const auto& c : cases) EXPECT_EQ(origin_of_url(c.url), c.origin) << c.url;
}

TEST(UrlOrigin, ListedOriginsAreComparedExactly) {
    const std::vector<std::string> origins{"http://localhost:3000", "https://pellora.example"};
    EXPECT_TRUE(url_in_origins("http://localhost:3000/anything?q", origins));
    EXPECT_TRUE(url_in_origins("https://PELLORA.example/overlay/flea", origins));
    EXPECT_FALSE(url_in_origins("http://localhost:3001/", origins));
    EXPECT_FALSE(url_in_origins("https://localhost:3000/", origins));
    EXPECT_FALSE(url_in_origins("http://pellora.example/", origins));
    EXPECT_FALSE(url_in_origins("https://pellora.example.evil.example/", origins));
    // An opaque document never matches, even when "null" is listed by mistake.
    EXPECT_FALSE(url_in_origins("about:blank", {"null"}));
}

}  // namespace
}  // namespace pellora::webview
