#pragma once
// Plain-text chord lines from the helper, turned into hotkey:chord payloads.
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellora::wire {

// The first `most` words of `line` split at runs of Unicode White_Space. Bytes
// that are not valid UTF-8 stay inside words.
std::vector<std::string_view> split_chord_words(
    std::string_view line, std::size_t most = std::numeric_limits<std::size_t>::max());

// The compact hotkey:chord payload, e.g. {"kind":"focus","letter":"B"}, or
// nothing when the line has no known form.
std::optional<std::string> chord_payload(std::string_view line);

}  // namespace pellora::wire
