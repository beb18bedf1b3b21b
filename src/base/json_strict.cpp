#include "base/json_strict.hpp"

#include <limits>
#include <set>
#include <vector>

namespace pellora::json {
namespace {

using nlohmann::json;

// Builds a DOM like nlohmann's own parser, but refuses a key repeated in one object
// and stops at the first container past the depth cap.
class StrictBuilder : public nlohmann::json_sax<json> {
  public:
    json result;
    std::string error;

    bool null() override { return put(nullptr); }
    bool boolean(bool v) override { return put(v); }
    bool number_integer(number_integer_t v) override { return put(v); }
    bool number_unsigned(number_unsigned_t v) override { return put(v); }
    bool number_float(number_float_t v, const string_t&) override { return put(v); }
    bool string(string_t& v) override { return put(v); }
    bool binary(binary_t&) override { return fail("binary values are not JSON"); }

    bool start_object(std::size_t) override { return open(json::object()); }
    bool key(string_t& k) override {
        if (!keys_.back().insert(k).second) return fail("repeated key \"" + k + "\"");
        pending_key_ = k;
        return true;
    }
    bool end_object() override {
        stack_.pop_back();
        keys_.pop_back();
        return true;
    }
    bool start_array(std::size_t) override { return open(json::array()); }
    bool end_array() override {
        stack_.pop_back();
        keys_.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& e) override {
        return fail(e.what());
    }

  private:
    bool open(json container) {
        if (stack_.size() >= max_depth) {
            return fail("JSON nested deeper than " + std::to_string(max_depth) + " levels");
        }
        if (!put(std::move(container))) return false;
        stack_.push_back(last_);
        keys_.emplace_back();
        return true;
    }
    template <class V>
    bool put(V&& v) {
        if (stack_.empty()) {
            result = json(std::forward<V>(v));
            last_ = &result;
            return true;
        }
        json& parent = *stack_.back();
        if (parent.is_object()) {
            last_ = &(parent[pending_key_] = json(std::forward<V>(v)));
        } else {
            parent.push_back(json(std::forward<V>(v)));
            last_ = &parent.back();
        }
        return true;
    }
    bool fail(std::string why) {
        if (error.empty()) error = std::move(why);
        return false;
    }

    std::vector<json*> stack_;
    std::vector<std::set<std::string>> keys_;
    std::string pending_key_;
    json* last_ = nullptr;
};

}  // namespace

Result<nlohmann::json> parse_strict(std::string_view text) {
    // The parser takes a NUL for the end of its input and would accept what stands before it.
    if (text.find('\0') != std::string_view::npos) return fail("a NUL byte in the JSON text");
    // nlohmann skips a UTF-8 byte-order mark by itself; it is not JSON whitespace.
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") {
        return fail("byte-order mark before the JSON value");
    }
    StrictBuilder builder;
    const bool ok = json::sax_parse(text.begin(), text.end(), &builder,
                                    nlohmann::detail::input_format_t::json, true, false);
    if (!ok) return fail(builder.error.empty() ? "invalid JSON" : builder.error);
    return std::move(builder.result);
}

bool read_bool(const nlohmann::json& obj, const char* key, bool& out) {
    const auto it = obj.find(key);
    if (it == obj.end()) return true;
    if (!it->is_boolean()) return false;
    out = it->get<bool>();
    return true;
}

namespace {
template <class Int>
bool read_int(const nlohmann::json& obj, const char* key, Int& out) {
    const auto it = obj.find(key);
    if (it == obj.end()) return true;
    if (it->is_number_unsigned()) {
        const auto v = it->get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) return false;
        out = static_cast<Int>(v);
        return true;
    }
    if (it->is_number_integer()) {
        const auto v = it->get<std::int64_t>();
        if (v < static_cast<std::int64_t>(std::numeric_limits<Int>::min())) return false;
        if (v > 0 && static_cast<std::uint64_t>(v) >
                         static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) {
            return false;
        }
        out = static_cast<Int>(v);
        return true;
    }
    return false;  // fractions, exponents and non-numbers
}
}  // namespace

bool read_u32(const nlohmann::json& obj, const char* key, std::uint32_t& out) {
    return read_int(obj, key, out);
}
bool read_i32(const nlohmann::json& obj, const char* key, std::int32_t& out) {
    return read_int(obj, key, out);
}
bool read_u64(const nlohmann::json& obj, const char* key, std::uint64_t& out) {
    return read_int(obj, key, out);
}

bool read_string(const nlohmann::json& obj, const char* key, std::string& out) {
    const auto it = obj.find(key);
    if (it == obj.end()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

std::string dump_compact(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace pellora::json
