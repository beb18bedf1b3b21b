// Feeds arbitrary bytes to the minisign reader: Base64 on its own, and a public
// key, a signature file and the signed data, given in that order apart by NUL
// bytes. What Base64 decodes encodes back to the same text; a signature that
// verifies comes with a key that passes the key check.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "ext/minisign.hpp"

namespace {

// The text up to the next NUL byte, which is dropped; all of it when there is none.
std::string_view next_part(std::string_view& rest) {
    const auto end = rest.find('\0');
    const std::string_view part = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pellora::ext;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    if (const auto bytes = base64_decode(rest)) {
        const auto* raw = reinterpret_cast<const std::uint8_t*>(bytes->data());
        if (base64_encode(std::span(raw, bytes->size())) != rest) std::abort();
    }
    const std::string_view key = next_part(rest);
    const std::string_view signature = next_part(rest);
    const auto* signed_data = reinterpret_cast<const std::uint8_t*>(rest.data());
    const auto verified = minisign_verify(key, signature, std::span(signed_data, rest.size()));
    if (verified && !minisign_check_public_key(key)) std::abort();
    if (!verified && verified.error().empty()) std::abort();
    return 0;
}
