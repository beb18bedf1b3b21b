#include "app/updater/update_manifest.hpp"

#include "base/json_strict.hpp"

namespace pellora::app::updater {
namespace {

bool is_http_url(std::string_view url) {
    return url.starts_with("https://") || url.starts_with("http://");
}

// A required string member.
std::optional<std::string> required(const nlohmann::json& obj, const char* key) {
    const auto it = obj.find(key);
    if (it == obj.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace

Result<UpdateManifest> decode_update_manifest(std::string_view text) {
    auto parsed = json::parse_strict(text);
    if (!parsed) return fail("manifest: " + parsed.error());
    const nlohmann::json& root = *parsed;
    if (!root.is_object()) return fail("manifest: not a JSON object");

    UpdateManifest manifest;
    const auto version = required(root, "version");
    if (!version) return fail("manifest: \"version\" must be a string");
    // It is shown to the user, and a semantic version is never this long.
    if (version->size() > update_version_max_length) {
        return fail("manifest: the version is longer than " +
                    std::to_string(update_version_max_length) + " characters");
    }
    const auto semver = parse_semver(*version);
    if (!semver) return fail("manifest: \"" + *version + "\" is not a semantic version");
    manifest.version = *version;
    manifest.parsed = *semver;
    if (!json::read_string(root, "notes", manifest.notes)) {
        return fail("manifest: \"notes\" must be a string");
    }
    if (!json::read_string(root, "pub_date", manifest.pub_date)) {
        return fail("manifest: \"pub_date\" must be a string");
    }

    const auto platforms = root.find("platforms");
    if (platforms == root.end() || !platforms->is_object()) {
        return fail("manifest: \"platforms\" must be an object");
    }
    for (const auto& [name, entry] : platforms->items()) {
        if (!entry.is_object())
            return fail("manifest: platform \"" + name + "\" must be an object");
        const auto url = required(entry, "url");
        const auto signature = required(entry, "signature");
        if (!url || !is_http_url(*url)) {
            return fail("manifest: platform \"" + name + "\" needs an http(s) \"url\"");
        }
        if (!signature || signature->empty()) {
            return fail("manifest: platform \"" + name + "\" needs a \"signature\"");
        }
        manifest.platforms.emplace(name, UpdatePackage{*url, *signature});
    }
    return manifest;
}

}  // namespace pellora::app::updater
