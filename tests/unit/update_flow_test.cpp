#include "app/updater/update_flow.hpp"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <thread>

#include "app/updater/manifest_updater.hpp"
#include "support/canned_http.hpp"
#include "support/memory_package.hpp"

namespace pellora::app::updater {
namespace {

const std::string endpoint = "https://service.test/updater/latest.json";
const std::string package_url = "https://service.test/download/pellora-0.6.0";
const std::string package = "new executable bytes";

// Serves canned answers by URL, cut at the asked cap as a real client cuts them,
// and remembers what was asked.
class FakeHttp : public HttpClient {
  public:
    FakeHttp(std::map<std::string, HttpOutcome> answers, std::vector<std::string>& urls,
             std::map<std::string, HttpLimits>& limits, std::size_t piece)
        : answers_(std::move(answers)), urls_(urls), limits_(limits), piece_(piece) {}

    HttpOutcome stream(const std::string& url, const HttpLimits& limits, const HeadCheck& accept,
                       const BodySink& sink) override {
        urls_.push_back(url);
        limits_[url] = limits;
        const auto it = answers_.find(url);
        if (it == answers_.end()) {
            HttpOutcome none;
            none.error = "Could not resolve host: service.test";
            return none;
        }
        return test::stream_canned(it->second, limits, accept, sink, piece_);
    }

  private:
    std::map<std::string, HttpOutcome> answers_;
    // These outlive the updater that owns this.
    std::vector<std::string>& urls_;
    std::map<std::string, HttpLimits>& limits_;
    std::size_t piece_;
};

// Notes how much of the package it holds at each append, for the streaming check.
class LoggedPackage final : public platform::PackageFile {
  public:
    explicit LoggedPackage(std::vector<std::string>& log) : log_(log) {}
    Result<> append(std::string_view bytes) override {
        if (auto appended = inner_.append(bytes); !appended) return appended;
        held_ += bytes;
        log_.push_back(held_);
        return {};
    }
    Result<> seal() override { return inner_.seal(); }
    Result<> read(const std::function<void(std::span<const std::uint8_t>)>& piece) override {
        return inner_.read(piece);
    }

  private:
    test::MemoryPackage inner_;
    std::string held_;
    std::vector<std::string>& log_;
};

HttpOutcome ok(std::string body) {
    HttpOutcome out;
    out.head = HttpHead{200, "OK", body.size()};
    out.body = std::move(body);
    return out;
}

// `notes` pad a manifest to any size.
std::string manifest(const std::string& version, const std::string& signature_b64,
                     const std::string& notes = "n", const std::string& url = package_url) {
    return R"({"version":")" + version + R"(","notes":")" + notes +
           R"(","pub_date":"2026-12-01T00:00:00Z","platforms":{"linux-x86_64":{"url":")" + url +
           R"(","signature":")" + signature_b64 + R"("}}})";
}

struct Harness {
    std::vector<std::string> requested;
    std::map<std::string, HttpLimits> limits;
    std::vector<std::string> verified;
    std::vector<std::string> installed;
    int restarts = 0;
    std::vector<std::pair<std::string, std::string>> prompts;
    std::vector<std::pair<std::string, std::string>> told;
    Result<> installable;
    std::optional<std::string> install_fails;
    std::thread::id prompt_thread;
    bool answer = false;
    bool prompt_throws = false;
    std::string current_version = "0.5.1";
    std::string manifest_url = endpoint;
    bool https_only = false;
    std::string offered = "0.6.0";  // the version a good signature signs
    std::map<std::string, HttpOutcome> answers;
    std::size_t piece = 0;              // the size of the pieces the network hands over
    std::vector<std::string> appended;  // what the package file held after each piece
    std::ostringstream err;

    void run() {
        UpdateFlowDeps deps;
        deps.obtain = [this]() -> Result<std::unique_ptr<Updater>> {
            UpdaterParts parts;
            parts.http = std::make_unique<FakeHttp>(answers, requested, limits, piece);
            parts.endpoint = manifest_url;
            parts.https_only = https_only;
            parts.current_version = current_version;
            parts.platform_key = "linux-x86_64";
            // "Base64" here is a prefix, and a signature holds when it names the bytes.
            parts.base64_decode = [](std::string_view text) -> std::optional<std::string> {
                if (!text.starts_with("b64:")) return std::nullopt;
                return std::string(text.substr(4));
            };
            // "signs:<bytes>" signs them for the release on offer; "signs as <comment>:
            // <bytes>" with another trusted comment.
            parts.create_package = [this] {
                return Result<std::unique_ptr<platform::PackageFile>>(
                    std::make_unique<LoggedPackage>(appended));
            };
            parts.verify = [this](std::string_view sig,
                                  platform::PackageFile& package) -> Result<std::string> {
                const std::string data = test::read_package(package);
                verified.push_back(data);
                if (sig.starts_with("signs as ") && sig.ends_with(":" + data))
                    return std::string(sig.substr(9, sig.size() - 10 - data.size()));
                if (sig != "signs:" + data) return fail("signature verification failed");
                return release_signature_comment(offered, "linux-x86_64");
            };
            parts.installable = [this] { return installable; };
            parts.install = [this](platform::PackageFile& package) -> Result<> {
                if (install_fails) return fail(*install_fails);
                installed.push_back(test::read_package(package));
                return {};
            };
            parts.restart = [this] { ++restarts; };
            auto made = ManifestUpdater::create(std::move(parts));
            if (!made) return fail(made.error());
            return std::unique_ptr<Updater>(std::move(*made));
        };
        deps.ask = [this](const std::string& title, const std::string& text) {
            prompts.emplace_back(title, text);
            prompt_thread = std::this_thread::get_id();
            if (prompt_throws) throw std::runtime_error("no display");
            return answer;
        };
        deps.tell = [this](const std::string& title, const std::string& text) {
            told.emplace_back(title, text);
        };
        run_update_flow(deps, err);
    }

    const std::vector<std::string>& urls() const { return requested; }
};

TEST(UpdateFlow, SameOrOlderVersionAsksNothingAndSaysNothing) {
    for (const char* version : {"0.5.1", "0.5.0", "0.5.1-rc.9", "0.4.99", "0.5.1+rebuild"}) {
        SCOPED_TRACE(version);
        Harness h;
        h.answers[endpoint] = ok(manifest(version, "b64:signs:" + package));
        h.answers[package_url] = ok(package);
        h.run();
        EXPECT_TRUE(h.prompts.empty());
        EXPECT_EQ(h.err.str(), "");
        EXPECT_EQ(h.urls(), std::vector<std::string>{endpoint});
        EXPECT_TRUE(h.installed.empty());
    }
}

TEST(UpdateFlow, CheckFailuresGiveOneLineAndNoPrompt) {
    HttpOutcome not_found;
    not_found.head = HttpHead{404, "Not Found", std::nullopt};
    const struct {
        const char* name;
        std::optional<HttpOutcome> answer;
        std::string line;
    } cases[] = {
        {"unreachable", std::nullopt,
         "updater: check failed: GET " + endpoint + ": Could not resolve host: service.test\n"},
        {"404", not_found, "updater: check failed: GET " + endpoint + " -> HTTP 404 Not Found\n"},
        {"not json", ok("<html>"), ""},
        {"no package for this platform",
         ok(R"({"version":"9.0.0","platforms":{"windows-x86_64":{"url":"https://a","signature":"s"}}})"),
         "updater: check failed: manifest: no package for linux-x86_64\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        if (c.answer) h.answers[endpoint] = *c.answer;
        h.run();
        const std::string err = h.err.str();
        if (c.line.empty()) {
            EXPECT_EQ(err.rfind("updater: check failed: manifest: ", 0), 0u) << err;
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
        } else {
            EXPECT_EQ(err, c.line);
        }
        EXPECT_TRUE(h.prompts.empty());
        EXPECT_EQ(h.urls(), std::vector<std::string>{endpoint});
    }
}

std::string manifest_of_size(std::size_t size) {
    const std::string bare = manifest("0.6.0", "b64:signs:" + package, "");
    return manifest("0.6.0", "b64:signs:" + package, std::string(size - bare.size(), 'n'));
}

TEST(UpdateFlow, ManifestIsReadUpToItsCap) {
    const struct {
        std::size_t size;
        std::string line;
    } cases[] = {
        {64 * 1024, ""},
        {64 * 1024 + 1, "updater: check failed: reading " + endpoint +
                            ": the response is longer than the 65536 bytes allowed\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        Harness h;
        h.answers[endpoint] = ok(manifest_of_size(c.size));
        h.run();
        EXPECT_EQ(h.err.str(), c.line);
        EXPECT_EQ(h.prompts.size(), c.line.empty() ? 1u : 0u);
    }
}

TEST(UpdateFlow, UnusableBuildVersionMeansNoUpdater) {
    Harness h;
    h.current_version = "dev";
    h.run();
    EXPECT_EQ(h.err.str(), "updater: unavailable: this build's version \"dev\" is not semantic\n");
    EXPECT_TRUE(h.prompts.empty());
}

TEST(UpdateFlow, NoDownloadsNothing) {
    for (const bool throws : {false, true}) {
        Harness h;
        h.prompt_throws = throws;
        h.answers[endpoint] = ok(manifest("0.6.0", "b64:signs:" + package));
        h.answers[package_url] = ok(package);
        h.run();
        ASSERT_EQ(h.prompts.size(), 1u);
        EXPECT_EQ(h.urls(), std::vector<std::string>{endpoint});
        EXPECT_TRUE(h.installed.empty());
        EXPECT_EQ(h.restarts, 0);
        EXPECT_EQ(h.err.str(), "");
    }
}

TEST(UpdateFlow, YesDownloadsVerifiesInstallsAndRestarts) {
    Harness h;
    h.answer = true;
    h.answers[endpoint] = ok(manifest("0.6.0", "b64:signs:" + package));
    h.answers[package_url] = ok(package);
    h.run();
    ASSERT_EQ(h.prompts.size(), 1u);
    EXPECT_EQ(h.prompts[0].first, "Pellora update");
    EXPECT_EQ(h.prompts[0].second,
              "Pellora 0.6.0 is available.\n\nInstall it now? The app will restart.");
    EXPECT_NE(h.prompt_thread, std::this_thread::get_id());
    EXPECT_EQ(h.urls(), (std::vector<std::string>{endpoint, package_url}));
    using namespace std::chrono_literals;
    EXPECT_EQ(h.limits, (std::map<std::string, HttpLimits>{
                            {endpoint, {64 * 1024, 15s, 30s}},
                            {package_url, {256 * 1024 * 1024, 15s, 10min}},
                        }));
    EXPECT_EQ(h.verified, std::vector<std::string>{package});
    EXPECT_EQ(h.installed, std::vector<std::string>{package});
    EXPECT_EQ(h.restarts, 1);
    EXPECT_EQ(h.err.str(), "");
}

TEST(UpdateFlow, InstallFailuresInstallNothing) {
    HttpOutcome gone;
    gone.head = HttpHead{410, "Gone", std::nullopt};
    const struct {
        const char* name;
        std::string signature;
        std::optional<HttpOutcome> package_answer;
        std::string line;
    } cases[] = {
        {"bad signature", "b64:signs:something else", ok(package),
         "updater: install failed: signature: signature verification failed\n"},
        // An old package, rightly signed, offered as this newer version.
        {"signed as an older release", "b64:signs as pellora 0.4.0 linux-x86_64:" + package,
         ok(package),
         "updater: install failed: signature: signed for another release (trusted comment "
         "\"pellora 0.4.0 linux-x86_64\", expected \"pellora 1.0.0 linux-x86_64\")\n"},
        {"signed for another platform", "b64:signs as pellora 1.0.0 windows-x86_64:" + package,
         ok(package),
         "updater: install failed: signature: signed for another release (trusted comment "
         "\"pellora 1.0.0 windows-x86_64\", expected \"pellora 1.0.0 linux-x86_64\")\n"},
        {"signed without naming a release", "b64:signs as timestamp:1 file:pellora:" + package,
         ok(package),
         "updater: install failed: signature: signed for another release (trusted comment "
         "\"timestamp:1 file:pellora\", expected \"pellora 1.0.0 linux-x86_64\")\n"},
        {"signature not base64", "%%%", ok(package),
         "updater: install failed: signature: not Base64\n"},
        {"package gone", "b64:signs:" + package, gone,
         "updater: install failed: GET " + package_url + " -> HTTP 410 Gone\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.answer = true;
        h.offered = "1.0.0";
        h.answers[endpoint] = ok(manifest("1.0.0", c.signature));
        if (c.package_answer) h.answers[package_url] = *c.package_answer;
        h.run();
        EXPECT_EQ(h.err.str(), c.line);
        EXPECT_TRUE(h.installed.empty());
        EXPECT_EQ(h.restarts, 0);
        // Said Yes to: the user is told, not only standard error.
        const std::string cause = c.line.substr(25, c.line.size() - 26);
        EXPECT_EQ(h.told, (std::vector<std::pair<std::string, std::string>>{
                              {"Pellora update", "Pellora 1.0.0 could not be installed:\n\n" +
                                                     cause + "\n\nThis version keeps running."}}));
    }
}

// The package goes to its file piece by piece as it arrives, never gathered in
// memory first; only the sealed file is checked and installed.
TEST(UpdateFlow, ThePackageStreamsToItsFileAsItArrives) {
    Harness h;
    h.answer = true;
    h.piece = 6;
    h.answers[endpoint] = ok(manifest("0.6.0", "b64:signs:" + package));
    h.answers[package_url] = ok(package);
    h.run();
    ASSERT_EQ(package, "new executable bytes");
    EXPECT_EQ(h.appended, (std::vector<std::string>{"new ex", "new executab", "new executable byt",
                                                    "new executable bytes"}));
    EXPECT_EQ(h.verified, std::vector<std::string>{package});
    EXPECT_EQ(h.installed, std::vector<std::string>{package});
    EXPECT_EQ(h.err.str(), "");
}

// A release build fetches the manifest and the package over HTTPS only; a dev
// build takes its local service's http:// addresses.
TEST(UpdateFlow, AReleaseBuildFetchesOverHttpsOnly) {
    const std::string http_endpoint = "http://localhost:3000/updater/latest.json";
    const std::string http_package = "http://localhost:3000/downloads/pellora";
    const std::string refused =
        " is not an HTTPS address; this build fetches updates over HTTPS only";
    const struct {
        const char* name;
        bool https_only;
        std::string manifest_url;
        std::string package_url;
        std::vector<std::string> requested;
        std::string err;
    } cases[] = {
        {"release, HTTPS", true, endpoint, package_url, {endpoint, package_url}, ""},
        {"release, an http manifest",
         true,
         http_endpoint,
         package_url,
         {},
         "updater: check failed: " + http_endpoint + refused + "\n"},
        {"release, an http package",
         true,
         endpoint,
         http_package,
         {endpoint},
         "updater: check failed: manifest: " + http_package + refused + "\n"},
        {"dev, http", false, http_endpoint, http_package, {http_endpoint, http_package}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.answer = true;
        h.https_only = c.https_only;
        h.manifest_url = c.manifest_url;
        h.answers[c.manifest_url] =
            ok(manifest("0.6.0", "b64:signs:" + package, "n", c.package_url));
        h.answers[c.package_url] = ok(package);
        h.run();
        EXPECT_EQ(h.urls(), c.requested);
        EXPECT_EQ(h.err.str(), c.err);
        EXPECT_EQ(h.prompts.size(), c.err.empty() ? 1u : 0u);
        EXPECT_EQ(h.installed,
                  c.err.empty() ? std::vector<std::string>{package} : std::vector<std::string>{});
    }
}

// Where the update could not be put in place (a package-managed or read-only
// install), nothing is offered, fetched or told: one line says why.
TEST(UpdateFlow, AnUpdateThatCannotBeInstalledIsNotOffered) {
    Harness h;
    h.answer = true;
    h.installable = fail("/usr/bin is not writable by this user (Permission denied)");
    h.answers[endpoint] = ok(manifest("0.6.0", "b64:signs:" + package));
    h.answers[package_url] = ok(package);
    h.run();
    EXPECT_TRUE(h.prompts.empty());
    EXPECT_TRUE(h.told.empty());
    EXPECT_EQ(h.urls(), std::vector<std::string>{endpoint});
    EXPECT_EQ(h.err.str(),
              "updater: not offered: 0.6.0 cannot be installed here: /usr/bin is not writable by "
              "this user (Permission denied)\n");
}

// An install that fails after Yes (the folder turned read-only meanwhile, say)
// is told in a dialog; a cause too long for one is cut at whole characters.
TEST(UpdateFlow, AFailedInstallIsToldToTheUser) {
    // The 300th byte is the first of a two-byte character.
    const std::string long_cause = "replacing /opt/" + std::string(284, 'a') + "\xC3\xA9" +
                                   std::string(50, 'b') + ": Read-only file system";
    const struct {
        std::string cause;
        std::string shown;
    } cases[] = {
        {"replacing /opt/pellora: Read-only file system",
         "replacing /opt/pellora: Read-only file system"},
        {long_cause, long_cause.substr(0, 299) + "\xE2\x80\xA6"},
    };
    for (const auto& c : cases) {
        Harness h;
        h.answer = true;
        h.install_fails = c.cause;
        h.answers[endpoint] = ok(manifest("0.6.0", "b64:signs:" + package));
        h.answers[package_url] = ok(package);
        h.run();
        EXPECT_EQ(h.err.str(), "updater: install failed: " + c.cause + "\n");
        ASSERT_EQ(h.told.size(), 1u);
        EXPECT_EQ(h.told[0].first, "Pellora update");
        EXPECT_EQ(h.told[0].second, "Pellora 0.6.0 could not be installed:\n\n" + c.shown +
                                        "\n\nThis version keeps running.");
        EXPECT_EQ(h.restarts, 0);
    }
}

}  // namespace
}  // namespace pellora::app::updater
