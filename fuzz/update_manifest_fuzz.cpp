// Feeds arbitrary text to the update manifest decoder. What it accepts must be
// self-consistent: the parsed version is the text's own, precedence is a total
// order on it, and every package URL is a web link.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/updater/update_manifest.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pellora::app::updater;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto decoded = decode_update_manifest(text);
    if (!decoded) {
        if (decoded.error().empty()) std::abort();
        return 0;
    }
    const UpdateManifest* manifest = &*decoded;
    const auto again = parse_semver(manifest->version);
    if (!again || compare_precedence(*again, manifest->parsed) != std::strong_ordering::equal) {
        std::abort();
    }
    if (compare_precedence(manifest->parsed, manifest->parsed) != std::strong_ordering::equal) {
        std::abort();
    }
    for (const auto& [name, package] : manifest->platforms) {
        const std::string_view url = package.url;
        if (!url.starts_with("http://") && !url.starts_with("https://")) std::abort();
        if (package.signature.empty()) std::abort();
    }
    return 0;
}
