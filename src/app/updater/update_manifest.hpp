#pragma once
// The update manifest served at /updater/latest.json:
// {"version":"0.6.0","notes":"...","pub_date":"2026-12-01T12:00:00Z",
//  "platforms":{"linux-x86_64":{"url":"https://...","signature":"<Base64 of a
//  minisign signature file>"},"windows-x86_64":{...}}}
// "notes" and "pub_date" may be left out; other keys are ignored.
#include <map>
#include <string>
#include <string_view>

#include "app/updater/semver.hpp"
#include "base/result.hpp"

namespace pellora::app::updater {

struct UpdatePackage {
    std::string url;        // http(s)
    std::string signature;  // Base64 of the minisign signature file
};

struct UpdateManifest {
    std::string version;  // as written; a semantic version
    SemVer parsed;
    std::string notes;
    std::string pub_date;
    std::map<std::string, UpdatePackage, std::less<>> platforms;
};

// Longer versions are refused, never shown or echoed.
inline constexpr std::size_t update_version_max_length = 64;

// The manifest, or why it cannot be used.
Result<UpdateManifest> decode_update_manifest(std::string_view text);

// This build's key in "platforms".
#ifdef _WIN32
inline constexpr std::string_view update_platform_key = "windows-x86_64";
#else
inline constexpr std::string_view update_platform_key = "linux-x86_64";
#endif

// The trusted comment a release's signature carries, which binds the package
// to its version and platform: the manifest around it is not signed, so an old
// signed package served as a newer version, or for another platform, is refused.
inline std::string release_signature_comment(std::string_view version,
                                             std::string_view platform_key) {
    return "pellora " + std::string(version) + " " + std::string(platform_key);
}

}  // namespace pellora::app::updater
