#include "ext/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace pellora::ext {
namespace {

constexpr std::string_view untrusted_prefix = "untrusted comment: ";
constexpr std::string_view trusted_prefix = "trusted comment: ";
constexpr std::size_t key_id_bytes = 8;

struct PublicKey {
    std::array<unsigned char, key_id_bytes> key_id;
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> key;
};

// Lines without their LF (and a CR before it); a missing last LF is fine.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::optional<PublicKey> parse_public_key(std::string_view file) {
    const auto lines = lines_of(file);
    if (lines.size() != 2 || !lines[0].starts_with(untrusted_prefix)) return std::nullopt;
    const auto raw = base64_decode(lines[1]);
    if (!raw || raw->size() != 2 + key_id_bytes + crypto_sign_PUBLICKEYBYTES ||
        raw->compare(0, 2, "Ed") != 0) {
        return std::nullopt;
    }
    PublicKey key;
    std::memcpy(key.key_id.data(), raw->data() + 2, key_id_bytes);
    std::memcpy(key.key.data(), raw->data() + 2 + key_id_bytes, key.key.size());
    return key;
}

std::string key_id_text(const unsigned char* id) {
    // minisign prints the little-endian id as one upper-case hex number.
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = key_id_bytes; i-- > 0;) {
        text += digits[id[i] >> 4];
        text += digits[id[i] & 15];
    }
    return text;
}

bool verify(const unsigned char* signature, const unsigned char* message, std::size_t length,
            const PublicKey& key) {
    return crypto_sign_verify_detached(signature, message, length, key.key.data()) == 0;
}

}  // namespace

std::optional<std::string> base64_decode(std::string_view text) {
    // libsodium takes some bytes of 0x80 and above for digits.
    const auto in_alphabet = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '+' || c == '/' || c == '=';
    };
    if (!std::ranges::all_of(text, in_alphabet)) return std::nullopt;
    if (sodium_init() < 0) return std::nullopt;
    std::string out(text.size() / 4 * 3 + 3, '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                          text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size()) {
        return std::nullopt;
    }
    out.resize(length);
    return out;
}

std::string base64_encode(std::span<const std::uint8_t> bytes) {
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);  // the terminating NUL
    return out;
}

Result<> minisign_check_public_key(std::string_view public_key_file) {
    if (sodium_init() < 0) return fail("cannot initialise libsodium");
    if (!parse_public_key(public_key_file)) return fail("malformed public key");
    return {};
}

namespace {

struct ParsedSignature {
    PublicKey key;
    bool prehashed = false;
    std::array<unsigned char, crypto_sign_BYTES> signature;
    std::array<unsigned char, crypto_sign_BYTES> global;
    std::string trusted;
};

Result<ParsedSignature> parse_signature(std::string_view public_key_file,
                                        std::string_view signature_file) {
    if (sodium_init() < 0) return fail("cannot initialise libsodium");
    const auto key = parse_public_key(public_key_file);
    if (!key) return fail("malformed public key");

    const auto lines = lines_of(signature_file);
    if (lines.size() != 4 || !lines[0].starts_with(untrusted_prefix) ||
        !lines[2].starts_with(trusted_prefix)) {
        return fail("malformed signature file");
    }
    const auto sig = base64_decode(lines[1]);
    const auto global = base64_decode(lines[3]);
    if (!sig || sig->size() != 2 + key_id_bytes + crypto_sign_BYTES || !global ||
        global->size() != crypto_sign_BYTES) {
        return fail("malformed signature file");
    }
    const auto* sig_bytes = reinterpret_cast<const unsigned char*>(sig->data());
    const bool prehashed = sig->compare(0, 2, "ED") == 0;
    if (!prehashed && sig->compare(0, 2, "Ed") != 0) {
        return fail("unsupported signature algorithm");
    }
    if (std::memcmp(sig_bytes + 2, key->key_id.data(), key_id_bytes) != 0) {
        return fail("signed with another key (key id " + key_id_text(sig_bytes + 2) +
                    ", expected " + key_id_text(key->key_id.data()) + ")");
    }
    ParsedSignature parsed{
        *key, prehashed, {}, {}, std::string(lines[2].substr(trusted_prefix.size()))};
    std::memcpy(parsed.signature.data(), sig_bytes + 2 + key_id_bytes, crypto_sign_BYTES);
    std::memcpy(parsed.global.data(), global->data(), crypto_sign_BYTES);
    return parsed;
}

// The signature over the file holds: the trusted comment's must too.
Result<std::string> trusted_comment(const ParsedSignature& parsed) {
    std::string signed_comment(reinterpret_cast<const char*>(parsed.signature.data()),
                               crypto_sign_BYTES);
    signed_comment += parsed.trusted;
    if (!verify(parsed.global.data(), reinterpret_cast<const unsigned char*>(signed_comment.data()),
                signed_comment.size(), parsed.key)) {
        return fail("trusted comment signature verification failed");
    }
    return parsed.trusted;
}

}  // namespace

Result<std::string> minisign_verify(std::string_view public_key_file,
                                    std::string_view signature_file,
                                    std::span<const std::uint8_t> data) {
    const auto parsed = parse_signature(public_key_file, signature_file);
    if (!parsed) return fail(parsed.error());
    bool valid = false;
    if (parsed->prehashed) {
        std::array<unsigned char, crypto_generichash_BYTES_MAX> hash;
        crypto_generichash(hash.data(), hash.size(), data.data(), data.size(), nullptr, 0);
        valid = verify(parsed->signature.data(), hash.data(), hash.size(), parsed->key);
    } else {
        valid = verify(parsed->signature.data(), data.data(), data.size(), parsed->key);
    }
    if (!valid) return fail("signature verification failed");
    return trusted_comment(*parsed);
}

Result<std::string> minisign_verify_pieces(std::string_view public_key_file,
                                           std::string_view signature_file,
                                           const PieceReader& read) {
    const auto parsed = parse_signature(public_key_file, signature_file);
    if (!parsed) return fail(parsed.error());
    if (!parsed->prehashed) {
        return fail(
            "a legacy signature, which needs the whole file in memory: sign with "
            "minisign 0.10 or later (prehashed)");
    }
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
    if (auto done = read([&state](std::span<const std::uint8_t> piece) {
            crypto_generichash_update(&state, piece.data(), piece.size());
        });
        !done)
        return fail(done.error());
    std::array<unsigned char, crypto_generichash_BYTES_MAX> hash;
    crypto_generichash_final(&state, hash.data(), hash.size());
    if (!verify(parsed->signature.data(), hash.data(), hash.size(), parsed->key))
        return fail("signature verification failed");
    return trusted_comment(*parsed);
}

}  // namespace pellora::ext
