#pragma once
// The updater over a manifest endpoint: fetch and compare, download, check the
// minisign signature, hand the verified package to the installer.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/updater/update_flow.hpp"
#include "base/http_client.hpp"
#include "platform/self_update.hpp"

namespace pellora::app::updater {

// A manifest is a few hundred bytes; a package far less than the cap, and never
// in memory: it streams to a file. Either
// request past its total time is abandoned, to be tried again at the next start.
inline constexpr HttpLimits update_manifest_limits{64 * 1024, http_connect_timeout,
                                                   std::chrono::seconds(30)};
inline constexpr std::uint64_t update_package_max_bytes = 256 * 1024 * 1024;
inline constexpr HttpLimits update_package_limits{update_package_max_bytes, http_connect_timeout,
                                                  std::chrono::minutes(10)};

struct UpdaterParts {
    std::unique_ptr<HttpClient> http;
    std::string endpoint;         // requested exactly as given
    std::string current_version;  // this build's
    std::string platform_key;     // its entry in the manifest's "platforms"
    // The manifest and the package over HTTPS only (release builds); otherwise HTTP too.
    bool https_only = false;
    // Where a package is streamed to while it downloads.
    std::function<Result<std::unique_ptr<platform::PackageFile>>()> create_package;
    // The signed trusted comment, when `signature_file` (minisign text) signs the
    // sealed `package` with the configured key.
    std::function<Result<std::string>(std::string_view signature_file,
                                      platform::PackageFile& package)>
        verify;
    // Whether an update could be installed here, and why not.
    std::function<Result<>()> installable;
    // Puts a verified package in place of the running version.
    std::function<Result<>(platform::PackageFile& package)> install;
    std::function<void()> restart;
    // Standard Base64 decoding (the manifest carries the signature file so).
    std::function<std::optional<std::string>(std::string_view)> base64_decode;
};

class ManifestUpdater final : public Updater {
  public:
    // Fails when this build's own version is not a semantic version.
    static Result<std::unique_ptr<ManifestUpdater>> create(UpdaterParts parts);

    CheckOutcome check() override;
    Result<> installable() override;
    // The package, sealed, once its signature holds; never anything unverified.
    Result<std::unique_ptr<platform::PackageFile>> download(const AvailableUpdate& update);
    Result<> install(platform::PackageFile& verified_package);
    Result<> download_and_install(const AvailableUpdate& update) override;
    void restart() override;

  private:
    explicit ManifestUpdater(UpdaterParts parts, SemVer current)
        : parts_(std::move(parts)), current_(std::move(current)) {}

    // Whether this build fetches from `url` at all.
    Result<> allowed(const std::string& url) const;
    // GET `url` into `sink`, within `limits`; only a 2xx answer's body is read.
    Result<> fetch(const std::string& url, const HttpLimits& limits, const BodySink& sink);

    UpdaterParts parts_;
    SemVer current_;
};

}  // namespace pellora::app::updater
