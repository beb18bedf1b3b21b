#pragma once
// Strict JSON reading shared by every decoder: one value, surrounding JSON
// whitespace only, no repeated keys in any object, no byte-order mark, no NUL byte,
// and no nesting deeper than max_depth.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.hpp"

namespace pellora::json {

// Arrays and objects inside one another. The app's own JSON stays within a few
// levels; the cap keeps outside text from building a value whose copy, compare
// or dump recurses deep enough to overflow the stack.
inline constexpr std::size_t max_depth = 64;

Result<nlohmann::json> parse_strict(std::string_view text);

// Typed field readers for decoders. Each returns false when the key is present
// but its value has the wrong JSON type or lies outside the field's width;
// a missing key leaves `out` untouched and returns true.
bool read_bool(const nlohmann::json& obj, const char* key, bool& out);
bool read_u32(const nlohmann::json& obj, const char* key, std::uint32_t& out);
bool read_i32(const nlohmann::json& obj, const char* key, std::int32_t& out);
bool read_u64(const nlohmann::json& obj, const char* key, std::uint64_t& out);
bool read_string(const nlohmann::json& obj, const char* key, std::string& out);

// Compact form: no spaces, control characters escaped with lowercase \u00xx,
// non-ASCII written as raw UTF-8.
std::string dump_compact(const nlohmann::ordered_json& value);

}  // namespace pellora::json
