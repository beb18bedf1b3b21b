#pragma once
// Inputs for the tests of the JSON nesting cap.
#include <array>
#include <cstddef>
#include <string>

#include "base/json_strict.hpp"

namespace pellora::test {

// `levels` arrays inside one another.
inline std::string nested_arrays(std::size_t levels) {
    return std::string(levels, '[') + std::string(levels, ']');
}

// Depths of a whole text: at the cap and either side of it, and far past it,
// where anything that recursed over the value would overflow the stack.
inline constexpr std::array<std::size_t, 5> depths_around_cap{json::max_depth - 1, json::max_depth,
                                                              json::max_depth + 1, 1'000, 100'000};

inline const std::string too_deep = "JSON nested deeper than 64 levels";

}  // namespace pellora::test
