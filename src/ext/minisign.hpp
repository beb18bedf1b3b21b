#pragma once
// minisign signatures checked with libsodium: Ed25519 over the file (legacy
// "Ed") or over its BLAKE2b-512 hash ("ED"), plus the global signature that
// binds the trusted comment.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace pellora::ext {

// Standard Base64 with padding; nothing else allowed around it.
std::optional<std::string> base64_decode(std::string_view text);
std::string base64_encode(std::span<const std::uint8_t> bytes);

// Succeeds when `public_key_file` is a usable two-line minisign public key.
Result<> minisign_check_public_key(std::string_view public_key_file);

// Checks `data` against `signature_file` (the four-line .minisig text) with
// the key of `public_key_file` (the two-line .pub text); the trusted comment,
// which the signature covers too.
Result<std::string> minisign_verify(std::string_view public_key_file,
                                    std::string_view signature_file,
                                    std::span<const std::uint8_t> data);

// Hands a file over piece by piece, in order, to `piece`.
using PieceReader =
    std::function<Result<>(const std::function<void(std::span<const std::uint8_t>)>& piece)>;

// The same for a file that is never in memory whole: only a prehashed ("ED")
// signature can be checked so, which minisign makes by default since 0.10.
Result<std::string> minisign_verify_pieces(std::string_view public_key_file,
                                           std::string_view signature_file,
                                           const PieceReader& read);

}  // namespace pellora::ext
