#include "wire/settings.hpp"

#include <array>

#include "base/json_strict.hpp"

namespace pellora::wire {
namespace {
constexpr std::array<std::string_view, 3> anchor_names{"cursor", "topRight", "bottomRight"};
}

std::string_view anchor_name(OverlayAnchor anchor) {
    return anchor_names.at(static_cast<std::size_t>(anchor));
}

std::optional<OverlayAnchor> anchor_from_name(std::string_view name) {
    for (std::size_t i = 0; i < anchor_names.size(); ++i) {
        if (anchor_names[i] == name) return static_cast<OverlayAnchor>(i);
    }
    return std::nullopt;
}

std::optional<FleaSettings> settings_from_object(const nlohmann::json& object) {
    if (!object.is_object()) return std::nullopt;
    FleaSettings s;
    std::string anchor{anchor_name(s.anchor)};
    const bool ok = json::read_bool(object, "enabled", s.enabled) &&
                    json::read_bool(object, "autoHover", s.auto_hover) &&
                    json::read_u32(object, "hoverDelayMs", s.hover_delay_ms) &&
                    json::read_u32(object, "scanVk", s.scan_vk) &&
                    json::read_string(object, "anchor", anchor) &&
                    json::read_i32(object, "offsetX", s.offset_x) &&
                    json::read_i32(object, "offsetY", s.offset_y);
    if (!ok) return std::nullopt;
    const auto parsed_anchor = anchor_from_name(anchor);
    if (!parsed_anchor) return std::nullopt;
    s.anchor = *parsed_anchor;
    s.hover_delay_ms = usable_hover_delay(s.hover_delay_ms);
    return s;
}

void append_settings(nlohmann::ordered_json& object, const FleaSettings& s) {
    object["enabled"] = s.enabled;
    object["autoHover"] = s.auto_hover;
    object["hoverDelayMs"] = s.hover_delay_ms;
    object["scanVk"] = s.scan_vk;
    object["anchor"] = anchor_name(s.anchor);
    object["offsetX"] = s.offset_x;
    object["offsetY"] = s.offset_y;
}

namespace {
nlohmann::ordered_json to_object(const FleaSettings& s) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    append_settings(object, s);
    return object;
}
}  // namespace

std::string settings_to_compact_json(const FleaSettings& s) {
    return json::dump_compact(to_object(s));
}

std::string settings_to_pretty_json(const FleaSettings& s) {
    return to_object(s).dump(2);
}

std::optional<FleaSettings> settings_from_text(std::string_view text) {
    auto parsed = json::parse_strict(text);
    if (!parsed) return std::nullopt;
    return settings_from_object(*parsed);
}

}  // namespace pellora::wire
