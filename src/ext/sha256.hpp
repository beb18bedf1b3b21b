#pragma once
// The SHA-256 digest, through libsodium.
#include <cstdint>
#include <span>
#include <string>

namespace pellora::ext {

// SHA-256 of `bytes` as 64 lowercase hexadecimal characters.
std::string sha256_hex(std::span<const std::uint8_t> bytes);

}  // namespace pellora::ext
