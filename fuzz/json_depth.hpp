#pragma once
// How deep a decoded JSON value nests, for targets that check the reader's cap.
#include <algorithm>
#include <cstddef>

#include <nlohmann/json.hpp>

namespace pellora::fuzz {

// Arrays and objects inside one another; a scalar is 0. Recursion is bounded
// by the cap of the reader that built the value.
inline std::size_t depth_of(const nlohmann::json& value) {
    if (!value.is_structured()) return 0;
    std::size_t deepest = 0;
    for (const auto& child : value) deepest = std::max(deepest, depth_of(child));
    return deepest + 1;
}

}  // namespace pellora::fuzz
