#include "wire/protocol.hpp"

#include <algorithm>

#include "base/json_strict.hpp"

namespace pellora::wire {
namespace {

using Json = nlohmann::json;
using nlohmann::ordered_json;

constexpr std::array<std::string_view, 2> source_names{"hotkey", "hover"};
constexpr std::array<std::string_view, 4> reason_names{"noTooltip", "black", "captureFailed",
                                                       "ocrUnavailable"};
constexpr std::array<std::string_view, 4> tally_names{"add", "increment", "removeLast",
                                                      "removeCheapest"};

template <class Enum, std::size_t N>
std::optional<Enum> enum_from(const std::array<std::string_view, N>& names, std::string_view s) {
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i] == s) return static_cast<Enum>(i);
    }
    return std::nullopt;
}

bool is_sha256_hex(std::string_view text) {
    return text.size() == 64 && std::ranges::all_of(text, [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// A message tag: the "t" key, present and a string.
std::optional<std::string> tag_of(const Json& object) {
    if (!object.is_object()) return std::nullopt;
    const auto it = object.find("t");
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace

std::string_view to_string(ScanSource v) {
    return source_names.at(static_cast<std::size_t>(v));
}
std::string_view to_string(ScanFailReason v) {
    return reason_names.at(static_cast<std::size_t>(v));
}
std::string_view to_string(TallyAction v) {
    return tally_names.at(static_cast<std::size_t>(v));
}

// ---- HostMsg ----

std::optional<HostMsg> decode_host_msg(std::string_view line) {
    const auto parsed = json::parse_strict(line);
    if (!parsed) return std::nullopt;
    const auto tag = tag_of(*parsed);
    if (!tag) return std::nullopt;
    if (*tag == "config") {
        auto settings = wire::settings_from_object(*parsed);
        if (!settings) return std::nullopt;
        return HostConfig{*settings};
    }
    if (*tag == "scan") return HostScan{};
    if (*tag == "tessdata") {
        if (!parsed->contains("dir")) return std::nullopt;
        HostTessdata tessdata;
        if (!json::read_string(*parsed, "dir", tessdata.dir)) return std::nullopt;
        const bool has_size = parsed->contains("size");
        if (has_size != parsed->contains("sha256")) return std::nullopt;
        if (has_size) {
            LanguageDataId id;
            if (!json::read_u64(*parsed, "size", id.size) || id.size > language_data_max_size ||
                !json::read_string(*parsed, "sha256", id.sha256) || !is_sha256_hex(id.sha256))
                return std::nullopt;
            tessdata.checked = std::move(id);
        }
        return tessdata;
    }
    return std::nullopt;
}

std::string encode_host_msg(const HostMsg& msg) {
    ordered_json out = ordered_json::object();
    std::visit(
        [&](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, HostConfig>) {
                out["t"] = "config";
                wire::append_settings(out, m.settings);
            } else if constexpr (std::is_same_v<T, HostScan>) {
                out["t"] = "scan";
            } else {
                out["t"] = "tessdata";
                out["dir"] = m.dir;
                if (m.checked) {
                    out["size"] = m.checked->size;
                    out["sha256"] = m.checked->sha256;
                }
            }
        },
        msg);
    return json::dump_compact(out);
}

// ---- HelperMsg ----

namespace {

void append_scan_result(ordered_json& out, const ScanResult& r) {
    out["id"] = r.id;
    out["text"] = r.text;
    out["confidence"] = r.confidence;
    out["rect"] = r.rect;
    out["cursor"] = r.cursor;
    out["fallback"] = r.fallback;
    out["source"] = to_string(r.source);
}

template <std::size_t N>
bool read_i32_array(const Json& object, const char* key, std::array<std::int32_t, N>& out) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array() || it->size() != N) return false;
    for (std::size_t i = 0; i < N; ++i) {
        const Json element = Json::object({{"v", (*it)[i]}});
        if (!json::read_i32(element, "v", out[i])) return false;
    }
    return true;
}

template <class Enum, std::size_t N>
bool read_enum(const Json& object, const char* key, const std::array<std::string_view, N>& names,
               Enum& out) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return false;
    const auto value = enum_from<Enum>(names, it->get<std::string>());
    if (!value) return false;
    out = *value;
    return true;
}

// Every field of a helper message is required.
bool has_all(const Json& object, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        if (!object.contains(key)) return false;
    }
    return true;
}

std::optional<HelperMsg> decode_helper_object(const Json& o, const std::string& tag) {
    if (tag == "ready") {
        Ready m;
        if (!has_all(o, {"ocr"}) || !json::read_bool(o, "ocr", m.ocr)) return std::nullopt;
        return m;
    }
    if (tag == "scan") {
        ScanResult r;
        std::uint32_t confidence = 0;
        if (!has_all(o, {"id", "text", "confidence", "fallback"}) ||
            !json::read_u64(o, "id", r.id) || !json::read_string(o, "text", r.text) ||
            !json::read_u32(o, "confidence", confidence) || confidence > 255 ||
            !read_i32_array(o, "rect", r.rect) || !read_i32_array(o, "cursor", r.cursor) ||
            !json::read_bool(o, "fallback", r.fallback) ||
            !read_enum(o, "source", source_names, r.source)) {
            return std::nullopt;
        }
        r.confidence = static_cast<std::uint8_t>(confidence);
        return r;
    }
    if (tag == "scanFailed") {
        ScanFailed m;
        if (!has_all(o, {"id"}) || !json::read_u64(o, "id", m.id) ||
            !read_enum(o, "reason", reason_names, m.reason)) {
            return std::nullopt;
        }
        return m;
    }
    if (tag == "hoverLeave") return HoverLeave{};
    if (tag == "tally") {
        Tally m;
        if (!read_enum(o, "action", tally_names, m.action)) return std::nullopt;
        return m;
    }
    if (tag == "cycle") return Cycle{};
    return std::nullopt;
}

}  // namespace

std::string encode_helper_msg(const HelperMsg& msg) {
    ordered_json out = ordered_json::object();
    std::visit(
        [&](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, Ready>) {
                out["t"] = "ready";
                out["ocr"] = m.ocr;
            } else if constexpr (std::is_same_v<T, ScanResult>) {
                out["t"] = "scan";
                append_scan_result(out, m);
            } else if constexpr (std::is_same_v<T, ScanFailed>) {
                out["t"] = "scanFailed";
                out["id"] = m.id;
                out["reason"] = to_string(m.reason);
            } else if constexpr (std::is_same_v<T, HoverLeave>) {
                out["t"] = "hoverLeave";
            } else if constexpr (std::is_same_v<T, Tally>) {
                out["t"] = "tally";
                out["action"] = to_string(m.action);
            } else {
                out["t"] = "cycle";
            }
        },
        msg);
    return json::dump_compact(out);
}

Result<HelperMsg> decode_helper_msg(std::string_view line) {
    const auto parsed = json::parse_strict(line);
    if (!parsed) return fail(parsed.error());
    const auto tag = tag_of(*parsed);
    if (!tag) return fail("missing message tag \"t\"");
    auto msg = decode_helper_object(*parsed, *tag);
    if (!msg) return fail("invalid \"" + *tag + "\" message");
    return std::move(*msg);
}

std::string scan_result_payload(const ScanResult& result) {
    ordered_json out = ordered_json::object();
    append_scan_result(out, result);
    return json::dump_compact(out);
}

// ---- chord lines ----

std::string format_chord_event(const ChordEvent& event) {
    return std::visit(
        [](const auto& e) -> std::string {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, ChordFocus>) {
                return std::string("focus ") + e.letter;
            } else if constexpr (std::is_same_v<T, ChordToggle>) {
                return std::string("toggle ") + e.letter + ' ' + std::to_string(e.number);
            } else if constexpr (std::is_same_v<T, ChordAll>) {
                return std::string("all ") + e.letter;
            } else {
                return e.direction == FloorDirection::up ? "floor up" : "floor down";
            }
        },
        event);
}

}  // namespace pellora::wire
