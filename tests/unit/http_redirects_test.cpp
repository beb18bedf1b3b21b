// Redirects as both platforms' clients follow them, over a scripted client that
// follows none itself.
#include "base/http_redirects.hpp"

#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "support/canned_http.hpp"

namespace pellora {
namespace {

using namespace std::chrono_literals;

TEST(ResolveUrl, ReferencesAgainstABase) {
    const std::string base = "https://cdn.test:8443/a/b/c?q=1#f";
    const struct {
        const char* reference;
        std::optional<std::string> resolved;
    } cases[] = {
        {"https://other.test/x", "https://other.test/x"},
        {"HTTPS://Other.test/x#frag", "https://Other.test/x"},
        {"http://other.test", "http://other.test/"},
        {"//other.test/y?z", "https://other.test/y?z"},
        {"/p/q", "https://cdn.test:8443/p/q"},
        {"/p/./q/../r", "https://cdn.test:8443/p/r"},
        {"d", "https://cdn.test:8443/a/b/d"},
        {"../d?e", "https://cdn.test:8443/a/d?e"},
        {"../../../../d", "https://cdn.test:8443/d"},
        {"./", "https://cdn.test:8443/a/b/"},
        {"?n=2", "https://cdn.test:8443/a/b/c?n=2"},
        {"#other", "https://cdn.test:8443/a/b/c?q=1"},
        {"", "https://cdn.test:8443/a/b/c?q=1"},
        // Nothing but http(s), and nothing a request line could not carry.
        {"ftp://other.test/x", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"https:no-authority", std::nullopt},
        {"https://", std::nullopt},
        {"/with space", std::nullopt},
        {"/line\r\nX-Injected: 1", std::nullopt},
        {"/caf\xc3\xa9", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resolve_url(base, c.reference), c.resolved) << c.reference;
    }
    EXPECT_EQ(resolve_url("http://h.test", "x"), "http://h.test/x");
}

// Answers each URL from a table; remembers the requests and their time limits.
class ScriptedClient : public HttpClient {
  public:
    std::map<std::string, HttpOutcome> answers;
    std::vector<std::string> asked;
    std::vector<std::chrono::milliseconds> totals;
    std::chrono::milliseconds delay{0};

    HttpOutcome stream(const std::string& url, const HttpLimits& limits, const HeadCheck& accept,
                       const BodySink& sink) override {
        asked.push_back(url);
        totals.push_back(limits.total);
        std::this_thread::sleep_for(delay);
        const auto it = answers.find(url);
        if (it == answers.end()) {
            HttpOutcome none;
            none.error = "no such host";
            return none;
        }
        return test::stream_canned(it->second, limits, accept, sink);
    }
};

HttpOutcome moved(int status, std::optional<std::string> location) {
    HttpOutcome out;
    out.head = HttpHead{status, std::string(standard_reason(status)), 0, std::move(location)};
    out.body = "redirect page";
    return out;
}

HttpOutcome ok(std::string body) {
    HttpOutcome out;
    out.head = HttpHead{200, "OK", body.size(), std::nullopt};
    out.body = std::move(body);
    return out;
}

struct Followed {
    HttpOutcome outcome;
    std::vector<std::string> asked;
};

Followed follow(const std::map<std::string, HttpOutcome>& answers, const std::string& url,
                std::chrono::milliseconds delay = 0ms, std::chrono::milliseconds total = 30s) {
    auto scripted = std::make_unique<ScriptedClient>();
    scripted->answers = answers;
    scripted->delay = delay;
    auto* raw = scripted.get();
    const auto client = following_redirects(std::move(scripted));
    auto outcome = client->get(url, {1024, 15s, total}, [](const HttpHead&) { return true; });
    return {std::move(outcome), raw->asked};
}

TEST(FollowingRedirects, EveryRedirectStatusWithALocationIsFollowedAndOnlyTheEndRead) {
    for (const int status : {301, 302, 303, 307, 308}) {
        SCOPED_TRACE(status);
        const auto f =
            follow({{"https://a.test/p", moved(status, "/q")}, {"https://a.test/q", ok("package")}},
                   "https://a.test/p");
        ASSERT_TRUE(f.outcome.head) << f.outcome.error.value_or("");
        EXPECT_EQ(f.outcome.head->status, 200);
        EXPECT_EQ(f.outcome.body, "package") << "nothing of the redirect's own body";
        EXPECT_FALSE(f.outcome.error);
        EXPECT_EQ(f.asked, (std::vector<std::string>{"https://a.test/p", "https://a.test/q"}));
    }
    // Not a redirect to follow: the answer as it came, for the caller to judge.
    for (const auto& [status, location] : std::vector<std::pair<int, std::optional<std::string>>>{
             {300, "/q"}, {304, "/q"}, {302, std::nullopt}, {302, ""}}) {
        SCOPED_TRACE(status);
        const auto f = follow({{"https://a.test/p", moved(status, location)}}, "https://a.test/p");
        ASSERT_TRUE(f.outcome.head);
        EXPECT_EQ(f.outcome.head->status, status);
        EXPECT_EQ(f.asked.size(), 1u);
    }
}

TEST(FollowingRedirects, AtMostFiveHTTPSStaysHTTPSAndOnlyToHTTP) {
    std::map<std::string, HttpOutcome> chain;
    for (int i = 0; i < 6; ++i)
        chain["https://a.test/" + std::to_string(i)] = moved(302, "/" + std::to_string(i + 1));
    chain["https://a.test/6"] = ok("end");
    chain["https://a.test/5"] = moved(302, "https://a.test/6");

    // Five redirects end at the package.
    auto f = follow(chain, "https://a.test/1");
    ASSERT_TRUE(f.outcome.head) << f.outcome.error.value_or("");
    EXPECT_EQ(f.outcome.body, "end");
    EXPECT_EQ(f.asked.size(), 6u);
    // A sixth is refused.
    f = follow(chain, "https://a.test/0");
    EXPECT_FALSE(f.outcome.head);
    EXPECT_EQ(f.outcome.error, "more than 5 redirects");
    EXPECT_EQ(f.asked.size(), 6u);

    const struct {
        std::string from;
        std::string to;
        std::optional<std::string> error;
    } cases[] = {
        {"https://a.test/p", "http://a.test/q", "a redirect from HTTPS to HTTP was refused"},
        {"https://a.test/p", "//b.test/q", std::nullopt},
        {"http://a.test/p", "https://a.test/q", std::nullopt},
        {"http://a.test/p", "http://b.test/q", std::nullopt},
        {"http://a.test/p", "file:///etc/passwd",
         "a redirect to an address that is not an HTTP(S) URL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from + " -> " + c.to);
        const auto target = resolve_url(c.from, c.to).value_or("(none)");
        f = follow({{c.from, moved(307, c.to)}, {target, ok("there")}}, c.from);
        EXPECT_EQ(f.outcome.error, c.error);
        EXPECT_EQ(f.outcome.head.has_value(), !c.error);
        EXPECT_EQ(f.asked.size(), c.error ? 1u : 2u);
    }
}

// The total time covers the whole chain: each request gets what is left of it.
TEST(FollowingRedirects, TheTotalTimeCoversEveryRedirect) {
    auto scripted = std::make_unique<ScriptedClient>();
    scripted->answers = {{"http://a.test/1", moved(302, "/2")},
                         {"http://a.test/2", moved(302, "/3")},
                         {"http://a.test/3", ok("end")}};
    scripted->delay = 120ms;
    auto* raw = scripted.get();
    const auto client = following_redirects(std::move(scripted));
    const auto outcome =
        client->get("http://a.test/1", {1024, 15s, 200ms}, [](const HttpHead&) { return true; });
    EXPECT_FALSE(outcome.head);
    EXPECT_EQ(outcome.error, "the request timed out after 200 ms");
    ASSERT_EQ(raw->totals.size(), 2u) << "the third request has no time left";
    EXPECT_EQ(raw->totals[0], 200ms);
    EXPECT_LE(raw->totals[1], 200ms - 120ms);
}

}  // namespace
}  // namespace pellora
