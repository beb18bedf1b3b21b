#include "app/updater.hpp"

namespace pellora::app {

std::variant<std::unique_ptr<ManifestUpdater>, std::string> ManifestUpdater::create(
    UpdaterParts parts) {
    const auto current = parse_semver(parts.current_version);
    if (!current) return "this build's version \"" + parts.current_version + "\" is not semantic";
    return std::unique_ptr<ManifestUpdater>(new ManifestUpdater(std::move(parts), *current));
}

Fetched ManifestUpdater::fetch(const std::string& url) {
    const auto response = parts_.http->get(url, [](const flea::HttpHead&) { return true; });
    if (!response.head) return {std::nullopt, "GET " + url + ": " + response.error.value_or("")};
    const auto& head = *response.head;
    if (head.status < 200 || head.status > 299) {
        return {std::nullopt, "GET " + url + " -> HTTP " + flea::status_text(head)};
    }
    if (response.error || response.declined) {
        return {std::nullopt, "reading " + url + ": " + response.error.value_or("stopped")};
    }
    return {response.body, {}};
}

CheckOutcome ManifestUpdater::check() {
    const auto fetched = fetch(parts_.endpoint);
    if (!fetched.bytes) return {std::nullopt, fetched.error};
    auto decoded = decode_update_manifest(*fetched.bytes);
    if (auto* error = std::get_if<std::string>(&decoded)) return {std::nullopt, *error};
    auto& manifest = std::get<UpdateManifest>(decoded);
    if (compare_precedence(manifest.parsed, current_) <= 0) return {};
    const auto package = manifest.platforms.find(parts_.platform_key);
    if (package == manifest.platforms.end()) {
        return {std::nullopt, "manifest: no package for " + parts_.platform_key};
    }
    return {AvailableUpdate{manifest.version, parts_.current_version, manifest.notes,
                            manifest.pub_date, package->second},
            std::nullopt};
}

Fetched ManifestUpdater::download(const AvailableUpdate& update) {
    const auto signature = parts_.base64_decode(update.package.signature);
    if (!signature) return {std::nullopt, "signature: not Base64"};
    auto fetched = fetch(update.package.url);
    if (!fetched.bytes) return fetched;
    const std::string& package = *fetched.bytes;
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(package.data()),
                                              package.size());
    if (auto error = parts_.verify(*signature, bytes))
        return {std::nullopt, "signature: " + *error};
    return fetched;
}

std::optional<std::string> ManifestUpdater::install(const std::string& verified_package) {
    return parts_.install(verified_package);
}

std::optional<std::string> ManifestUpdater::download_and_install(const AvailableUpdate& update) {
    const auto downloaded = download(update);
    if (!downloaded.bytes) return downloaded.error;
    return install(*downloaded.bytes);
}

void ManifestUpdater::restart() {
    parts_.restart();
}

}  // namespace pellora::app
