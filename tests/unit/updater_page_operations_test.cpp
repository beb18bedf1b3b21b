// The updater's page operations over a fake service: what each answers and
// what the page's earlier calls leave for the next.
#include "app/updater/page_operations.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "support/canned_http.hpp"
#include "support/memory_package.hpp"

namespace pellora::app::updater {
namespace {

const std::string endpoint = "https://service.test/updater/latest.json";
const std::string package_url = "https://service.test/pellora";

class FakeHttp : public HttpClient {
  public:
    FakeHttp(const std::map<std::string, std::string>& bodies, std::vector<std::string>& urls)
        : bodies_(bodies), urls_(urls) {}
    HttpOutcome stream(const std::string& url, const HttpLimits& limits, const HeadCheck& accept,
                       const BodySink& sink) override {
        urls_.push_back(url);
        HttpOutcome out;
        const auto it = bodies_.find(url);
        out.head = HttpHead{it == bodies_.end() ? 404 : 200,
                            it == bodies_.end() ? "Not Found" : "OK", std::nullopt};
        if (it != bodies_.end()) out.body = it->second;
        return test::stream_canned(std::move(out), limits, accept, sink);
    }

  private:
    const std::map<std::string, std::string>& bodies_;
    std::vector<std::string>& urls_;
};

struct Fixture {
    std::map<std::string, std::string> bodies;
    std::vector<std::string> urls;
    std::vector<std::string> installed;
    std::optional<std::string> not_installable;  // why, when this installation cannot update
    UpdaterPageState page;

    void publish(const std::string& version, const std::string& package, const std::string& signs) {
        bodies[endpoint] =
            R"({"version":")" + version +
            R"(","notes":"Faster","pub_date":"2026-12-01","platforms":{"linux-x86_64":{"url":")" +
            package_url + R"(","signature":")" + signs + R"("}}})";
        bodies[package_url] = package;
    }

    desktop::CommandOutcome run(PageOperation operation) {
        return run_page_operation(operation, page, [this] {
            UpdaterParts parts;
            parts.http = std::make_unique<FakeHttp>(bodies, urls);
            parts.endpoint = endpoint;
            parts.current_version = "0.5.1";
            parts.platform_key = "linux-x86_64";
            parts.base64_decode = [](std::string_view text) {
                return std::optional<std::string>(text);
            };
            parts.create_package = [] {
                return Result<std::unique_ptr<platform::PackageFile>>(
                    std::make_unique<test::MemoryPackage>());
            };
            parts.verify = [](std::string_view sig,
                              platform::PackageFile& package) -> Result<std::string> {
                if (sig != test::read_package(package)) return fail("bad signature");
                return release_signature_comment("0.6.0", "linux-x86_64");
            };
            parts.install = [this](platform::PackageFile& package) -> Result<> {
                installed.push_back(test::read_package(package));
                return {};
            };
            parts.installable = [this]() -> Result<> {
                if (not_installable) return fail(*not_installable);
                return {};
            };
            parts.restart = [] {};
            return ManifestUpdater::create(std::move(parts));
        });
    }
};

TEST(UpdaterPageOperations, CheckDescribesTheUpdateOrSaysNull) {
    Fixture f;
    f.publish("0.5.1", "same", "same");
    auto outcome = f.run(page_check);
    EXPECT_TRUE(outcome.has_value());
    EXPECT_TRUE(outcome->is_null());

    f.publish("0.6.0", "pkg", "pkg");
    outcome = f.run(page_check);
    ASSERT_TRUE(outcome.has_value()) << outcome.error();
    EXPECT_EQ(
        outcome->dump(),
        R"({"version":"0.6.0","currentVersion":"0.5.1","notes":"Faster","pubDate":"2026-12-01"})");
    EXPECT_EQ(f.urls, (std::vector<std::string>{endpoint, endpoint}));
}

TEST(UpdaterPageOperations, DownloadThenInstallPutsTheVerifiedPackageInPlace) {
    Fixture f;
    f.publish("0.6.0", "pkg", "pkg");
    auto outcome = f.run(page_install);
    EXPECT_EQ(outcome.error(), "no update downloaded");
    EXPECT_TRUE(f.urls.empty());

    outcome = f.run(page_download);
    ASSERT_TRUE(outcome.has_value()) << outcome.error();
    EXPECT_TRUE(f.installed.empty());
    outcome = f.run(page_install);
    ASSERT_TRUE(outcome.has_value()) << outcome.error();
    EXPECT_EQ(f.installed, std::vector<std::string>{"pkg"});
    EXPECT_EQ(f.urls, (std::vector<std::string>{endpoint, package_url}));
    // Installed once; a second install has nothing to put in place.
    EXPECT_EQ(f.run(page_install).error(), "no update downloaded");
}

TEST(UpdaterPageOperations, AVersionThisInstallationCannotTakeIsNotOfferedNorFetched) {
    const std::string why = "0.6.0 cannot be installed here: /opt/pellora is not writable";
    Fixture f;
    f.not_installable = "/opt/pellora is not writable";
    f.publish("0.5.1", "same", "same");
    auto outcome = f.run(page_check);
    ASSERT_TRUE(outcome.has_value()) << outcome.error();
    EXPECT_TRUE(outcome->is_null()) << "up to date, nothing to refuse";

    f.publish("0.6.0", "pkg", "pkg");
    for (const auto operation : {page_check, page_download, page_download_and_install}) {
        f.urls.clear();
        EXPECT_EQ(f.run(operation).error(), why);
        EXPECT_EQ(f.urls, std::vector<std::string>{endpoint}) << "the package is never fetched";
    }
    EXPECT_EQ(f.run(page_install).error(), "no update downloaded");

    // Downloaded while it could be installed, refused once it cannot.
    f.not_installable.reset();
    ASSERT_TRUE(f.run(page_download).has_value());
    f.not_installable = "/opt/pellora is not writable";
    EXPECT_EQ(f.run(page_install).error(), why);
    EXPECT_TRUE(f.installed.empty());
}

TEST(UpdaterPageOperations, DownloadAndInstallRefusesABadSignature) {
    Fixture f;
    f.publish("0.6.0", "pkg", "other");
    auto outcome = f.run(page_download_and_install);
    EXPECT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error(), "signature: bad signature");
    EXPECT_TRUE(f.installed.empty());
    EXPECT_EQ(f.run(page_install).error(), "no update downloaded");

    f.publish("0.5.1", "pkg", "pkg");
    outcome = f.run(page_download_and_install);
    EXPECT_EQ(outcome.error(), "no update available");

    f.bodies.clear();
    outcome = f.run(page_check);
    EXPECT_EQ(outcome.error(), "GET " + endpoint + " -> HTTP 404 Not Found");
}

}  // namespace
}  // namespace pellora::app::updater
