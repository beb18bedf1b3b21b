#pragma once
// Semantic versions (MAJOR.MINOR.PATCH[-PRE][+BUILD]) and their precedence.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellora::app::updater {

struct SemVer {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<std::string> pre_release;  // dot-separated identifiers
    std::string build;                     // ignored by precedence
};

// Strict: no leading "v", no leading zeros in numbers, no empty identifiers.
std::optional<SemVer> parse_semver(std::string_view text);

// Precedence: build metadata does not count; a pre-release ranks below its
// release; identifiers compare numerically when numeric, else in ASCII order,
// numeric below alphanumeric, and a longer list wins when all else is equal.
std::strong_ordering compare_precedence(const SemVer& a, const SemVer& b);

}  // namespace pellora::app::updater
