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

#include "app/update_flow.hpp"
#include "base/http_client.hpp"

namespace pellora::app {

struct UpdaterParts {
    std::unique_ptr<flea::HttpClient> http;
    std::string endpoint;         // requested exactly as given
    std::string current_version;  // this build's
    std::string platform_key;     // its entry in the manifest's "platforms"
    // The signed trusted comment, when `signature_file` (minisign text) signs
    // `package` with the configured key.
    std::function<Result<std::string>(std::string_view signature_file,
                                      std::span<const std::uint8_t> package)>
        verify;
    // Puts a verified package in place of the running version.
    std::function<Result<>(const std::string& package)> install;
    std::function<void()> restart;
    // Standard Base64 decoding (the manifest carries the signature file so).
    std::function<std::optional<std::string>(std::string_view)> base64_decode;
};

class ManifestUpdater final : public Updater {
  public:
    // Fails when this build's own version is not a semantic version.
    static Result<std::unique_ptr<ManifestUpdater>> create(UpdaterParts parts);

    CheckOutcome check() override;
    // The package's bytes once their signature holds; never anything unverified.
    Result<std::string> download(const AvailableUpdate& update);
    Result<> install(const std::string& verified_package);
    Result<> download_and_install(const AvailableUpdate& update) override;
    void restart() override;

  private:
    explicit ManifestUpdater(UpdaterParts parts, SemVer current)
        : parts_(std::move(parts)), current_(std::move(current)) {}

    // GET `url` whole.
    Result<std::string> fetch(const std::string& url);

    UpdaterParts parts_;
    SemVer current_;
};

}  // namespace pellora::app
