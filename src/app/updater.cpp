#include "app/updater.hpp"

namespace pellora::app {

Result<std::unique_ptr<ManifestUpdater>> ManifestUpdater::create(UpdaterParts parts) {
    const auto current = parse_semver(parts.current_version);
    if (!current)
        return fail("this build's version \"" + parts.current_version + "\" is not semantic");
    return std::unique_ptr<ManifestUpdater>(new ManifestUpdater(std::move(parts), *current));
}

Result<std::string> ManifestUpdater::fetch(const std::string& url, const HttpLimits& limits) {
    auto response = parts_.http->get(url, limits, [](const HttpHead&) { return true; });
    if (!response.head) return fail("GET " + url + ": " + response.error.value_or(""));
    const auto& head = *response.head;
    if (head.status < 200 || head.status > 299) {
        return fail("GET " + url + " -> HTTP " + status_text(head));
    }
    if (response.error || response.declined) {
        return fail("reading " + url + ": " + response.error.value_or("stopped"));
    }
    return std::move(response.body);
}

CheckOutcome ManifestUpdater::check() {
    const auto fetched = fetch(parts_.endpoint, update_manifest_limits);
    if (!fetched) return fail(fetched.error());
    const auto decoded = decode_update_manifest(*fetched);
    if (!decoded) return fail(decoded.error());
    const UpdateManifest& manifest = *decoded;
    if (compare_precedence(manifest.parsed, current_) <= 0) return std::optional<AvailableUpdate>();
    const auto package = manifest.platforms.find(parts_.platform_key);
    if (package == manifest.platforms.end()) {
        return fail("manifest: no package for " + parts_.platform_key);
    }
    return AvailableUpdate{manifest.version, parts_.current_version, manifest.notes,
                           manifest.pub_date, package->second};
}

Result<std::string> ManifestUpdater::download(const AvailableUpdate& update) {
    const auto signature = parts_.base64_decode(update.package.signature);
    if (!signature) return fail("signature: not Base64");
    auto fetched = fetch(update.package.url, update_package_limits);
    if (!fetched) return fetched;
    const std::string& package = *fetched;
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(package.data()),
                                              package.size());
    const auto comment = parts_.verify(*signature, bytes);
    if (!comment) return fail("signature: " + comment.error());
    if (const auto expected = release_signature_comment(update.version, parts_.platform_key);
        *comment != expected)
        return fail("signature: signed for another release (trusted comment \"" + *comment +
                    "\", expected \"" + expected + "\")");
    return fetched;
}

Result<> ManifestUpdater::install(const std::string& verified_package) {
    return parts_.install(verified_package);
}

Result<> ManifestUpdater::download_and_install(const AvailableUpdate& update) {
    const auto downloaded = download(update);
    if (!downloaded) return fail(downloaded.error());
    return install(*downloaded);
}

void ManifestUpdater::restart() {
    parts_.restart();
}

}  // namespace pellora::app
