#include "base/http_redirects.hpp"

#include <algorithm>
#include <chrono>

namespace pellora {
namespace {

struct UrlParts {
    std::string scheme;     // lowercase
    std::string authority;  // without the leading "//"
    std::string path;
    std::string query;  // with its "?", or empty
};

std::string lowercase(std::string_view text) {
    std::string out(text);
    std::ranges::transform(out, out.begin(),
                           [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return out;
}

// The scheme of an absolute reference ("HTTPS" of "HTTPS://x"); none for a relative one.
std::optional<std::string> scheme_of(std::string_view reference) {
    const auto colon = reference.find(':');
    if (colon == 0 || colon == std::string_view::npos) return std::nullopt;
    const auto is_alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!is_alpha(reference[0])) return std::nullopt;
    for (const char c : reference.substr(0, colon)) {
        if (!is_alpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.')
            return std::nullopt;
    }
    return lowercase(reference.substr(0, colon));
}

// "//authority/path?query#fragment" after the scheme's colon.
UrlParts split_after_scheme(std::string scheme, std::string_view rest) {
    UrlParts parts{std::move(scheme), {}, {}, {}};
    rest = rest.substr(0, rest.find('#'));
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const auto end = rest.find_first_of("/?");
        parts.authority = std::string(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    }
    const auto query = rest.find('?');
    parts.path = std::string(rest.substr(0, query));
    if (query != std::string_view::npos) parts.query = std::string(rest.substr(query));
    return parts;
}

// RFC 3986, 5.2.4.
std::string remove_dot_segments(std::string_view input) {
    std::string output;
    while (!input.empty()) {
        if (input.starts_with("../")) {
            input.remove_prefix(3);
        } else if (input.starts_with("./")) {
            input.remove_prefix(2);
        } else if (input.starts_with("/./")) {
            input.remove_prefix(2);
        } else if (input == "/.") {
            input = "/";
        } else if (input.starts_with("/../") || input == "/..") {
            input = input.size() == 3 ? std::string_view("/") : input.substr(3);
            const auto last = output.rfind('/');
            output.resize(last == std::string::npos ? 0 : last);
        } else if (input == "." || input == "..") {
            input = {};
        } else {
            const auto next = input.find('/', input.starts_with('/') ? 1 : 0);
            output += input.substr(0, next);
            input = next == std::string_view::npos ? std::string_view() : input.substr(next);
        }
    }
    return output;
}

// RFC 3986, 5.2.3.
// Built piece by piece: GCC 12 at -O3 takes a short literal copied into a string
// for an overlapping copy (-Werror=restrict, a false positive).
std::string merge_paths(const UrlParts& base, std::string_view reference_path) {
    std::string merged;
    if (!base.authority.empty() && base.path.empty()) {
        merged.push_back('/');
    } else if (const auto last = base.path.rfind('/'); last != std::string::npos) {
        merged = base.path.substr(0, last + 1);
    }
    merged += reference_path;
    return merged;
}

bool printable_ascii(std::string_view text) {
    return std::ranges::all_of(text, [](char c) { return c > ' ' && c < 0x7f; });
}

HttpOutcome failed(std::string error) {
    HttpOutcome outcome;
    outcome.error = std::move(error);
    return outcome;
}

bool is_redirect(const HttpHead& head) {
    const bool status = head.status == 301 || head.status == 302 || head.status == 303 ||
                        head.status == 307 || head.status == 308;
    return status && head.location && !head.location->empty();
}

class RedirectingClient final : public HttpClient {
  public:
    explicit RedirectingClient(std::unique_ptr<HttpClient> single) : single_(std::move(single)) {}

    HttpOutcome stream(const std::string& url, const HttpLimits& limits, const HeadCheck& accept,
                       const BodySink& sink) override {
        using namespace std::chrono;
        const auto start = steady_clock::now();
        std::string current = url;
        for (int redirects = 0;; ++redirects) {
            HttpLimits hop = limits;
            if (redirects > 0) {
                const auto spent = duration_cast<milliseconds>(steady_clock::now() - start);
                if (spent >= limits.total) {
                    return failed("the request timed out after " +
                                  std::to_string(limits.total.count()) + " ms");
                }
                hop.total = limits.total - spent;
            }
            bool redirected = false;
            HttpOutcome outcome = single_->stream(
                current, hop,
                [&](const HttpHead& head) {
                    redirected = is_redirect(head);
                    return !redirected && (!accept || accept(head));
                },
                sink);
            if (!redirected || !outcome.head) return outcome;
            if (redirects == max_redirects) {
                return failed("more than " + std::to_string(max_redirects) + " redirects");
            }
            auto next = resolve_url(current, *outcome.head->location);
            if (!next) return failed("a redirect to an address that is not an HTTP(S) URL");
            if (current.starts_with("https://") && !next->starts_with("https://")) {
                return failed("a redirect from HTTPS to HTTP was refused");
            }
            current = std::move(*next);
        }
    }

  private:
    std::unique_ptr<HttpClient> single_;
};

}  // namespace

std::unique_ptr<HttpClient> following_redirects(std::unique_ptr<HttpClient> single) {
    return std::make_unique<RedirectingClient>(std::move(single));
}

std::optional<std::string> resolve_url(std::string_view base, std::string_view reference) {
    if (!printable_ascii(reference)) return std::nullopt;
    const auto base_scheme = scheme_of(base);
    if (!base_scheme) return std::nullopt;
    const UrlParts from = split_after_scheme(*base_scheme, base.substr(base_scheme->size() + 1));

    UrlParts target;
    if (const auto scheme = scheme_of(reference)) {
        target = split_after_scheme(*scheme, reference.substr(scheme->size() + 1));
        target.path = remove_dot_segments(target.path);
    } else {
        const UrlParts ref = split_after_scheme(from.scheme, reference);
        target.scheme = from.scheme;
        if (reference.starts_with("//")) {
            target.authority = ref.authority;
            target.path = remove_dot_segments(ref.path);
            target.query = ref.query;
        } else {
            target.authority = from.authority;
            if (ref.path.empty()) {
                target.path = from.path;
                target.query =
                    ref.query.empty() && !reference.starts_with('?') ? from.query : ref.query;
            } else {
                target.path = remove_dot_segments(
                    ref.path.starts_with('/') ? ref.path : merge_paths(from, ref.path));
                target.query = ref.query;
            }
        }
    }
    if ((target.scheme != "http" && target.scheme != "https") || target.authority.empty())
        return std::nullopt;
    if (target.path.empty()) target.path.push_back('/');
    return target.scheme + "://" + target.authority + target.path + target.query;
}

}  // namespace pellora
