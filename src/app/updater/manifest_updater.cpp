#include "app/updater/manifest_updater.hpp"

namespace pellora::app::updater {

Result<std::unique_ptr<ManifestUpdater>> ManifestUpdater::create(UpdaterParts parts) {
    const auto current = parse_semver(parts.current_version);
    if (!current)
        return fail("this build's version \"" + parts.current_version + "\" is not semantic");
    return std::unique_ptr<ManifestUpdater>(new ManifestUpdater(std::move(parts), *current));
}

Result<> ManifestUpdater::allowed(const std::string& url) const {
    // Redirects never lead from HTTPS to HTTP, so the first address decides.
    if (parts_.https_only && !url.starts_with("https://"))
        return fail(url + " is not an HTTPS address; this build fetches updates over HTTPS only");
    return {};
}

Result<> ManifestUpdater::fetch(const std::string& url, const HttpLimits& limits,
                                const BodySink& sink) {
    if (auto ok = allowed(url); !ok) return ok;
    const auto success = [](const HttpHead& head) {
        return head.status >= 200 && head.status <= 299;
    };
    auto response = parts_.http->stream(url, limits, success, sink);
    if (!response.head) return fail("GET " + url + ": " + response.error.value_or(""));
    const auto& head = *response.head;
    if (!success(head)) return fail("GET " + url + " -> HTTP " + status_text(head));
    if (response.error || response.declined) {
        return fail("reading " + url + ": " + response.error.value_or("stopped"));
    }
    return {};
}

CheckOutcome ManifestUpdater::check() {
    std::string text;
    const auto fetched =
        fetch(parts_.endpoint, update_manifest_limits, [&text](std::string_view bytes) -> Result<> {
            text.append(bytes);
            return {};
        });
    if (!fetched) return fail(fetched.error());
    const auto decoded = decode_update_manifest(text);
    if (!decoded) return fail(decoded.error());
    const UpdateManifest& manifest = *decoded;
    if (compare_precedence(manifest.parsed, current_) <= 0) return std::optional<AvailableUpdate>();
    const auto package = manifest.platforms.find(parts_.platform_key);
    if (package == manifest.platforms.end()) {
        return fail("manifest: no package for " + parts_.platform_key);
    }
    // Refused before anything is offered: the download could only fail.
    if (auto ok = allowed(package->second.url); !ok) return fail("manifest: " + ok.error());
    return AvailableUpdate{manifest.version, parts_.current_version, manifest.notes,
                           manifest.pub_date, package->second};
}

Result<> ManifestUpdater::installable() {
    return parts_.installable ? parts_.installable() : Result<>();
}

Result<std::unique_ptr<platform::PackageFile>> ManifestUpdater::download(
    const AvailableUpdate& update) {
    const auto signature = parts_.base64_decode(update.package.signature);
    if (!signature) return fail("signature: not Base64");
    auto package = parts_.create_package();
    if (!package) return fail(package.error());
    platform::PackageFile& file = **package;
    const auto fetched = fetch(update.package.url, update_package_limits,
                               [&file](std::string_view bytes) { return file.append(bytes); });
    if (!fetched) return fail(fetched.error());
    if (auto sealed = file.seal(); !sealed) return fail(sealed.error());
    // Checked as sealed: the bytes it holds now are the bytes that get installed.
    const auto comment = parts_.verify(*signature, file);
    if (!comment) return fail("signature: " + comment.error());
    if (const auto expected = release_signature_comment(update.version, parts_.platform_key);
        *comment != expected)
        return fail("signature: signed for another release (trusted comment \"" + *comment +
                    "\", expected \"" + expected + "\")");
    return package;
}

Result<> ManifestUpdater::install(platform::PackageFile& verified_package) {
    return parts_.install(verified_package);
}

Result<> ManifestUpdater::download_and_install(const AvailableUpdate& update) {
    auto downloaded = download(update);
    if (!downloaded) return fail(downloaded.error());
    return install(**downloaded);
}

void ManifestUpdater::restart() {
    parts_.restart();
}

}  // namespace pellora::app::updater
