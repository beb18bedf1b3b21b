#pragma once
// The flea tooltip's user settings and their JSON forms.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace pellora::wire {

enum class OverlayAnchor : std::uint8_t { cursor, top_right, bottom_right };

std::string_view anchor_name(OverlayAnchor anchor);
std::optional<OverlayAnchor> anchor_from_name(std::string_view name);

// The hover delays the helper can use; a record never holds another.
inline constexpr std::uint32_t min_hover_delay_ms = 50;
inline constexpr std::uint32_t max_hover_delay_ms = 2000;
// The nearest usable hover delay.
constexpr std::uint32_t usable_hover_delay(std::uint32_t ms) {
    return ms < min_hover_delay_ms ? min_hover_delay_ms
                                   : (ms > max_hover_delay_ms ? max_hover_delay_ms : ms);
}

// Every default of the settings is here and nowhere else.
struct FleaSettings {
    bool enabled = false;
    bool auto_hover = false;
    std::uint32_t hover_delay_ms = 180;
    std::uint32_t scan_vk = 112;  // VK_F1
    OverlayAnchor anchor = OverlayAnchor::cursor;
    std::int32_t offset_x = 18;
    std::int32_t offset_y = 18;

    bool operator==(const FleaSettings&) const = default;
};

// Reads the settings keys of a JSON object. Missing keys keep their defaults and
// unknown keys are skipped; a wrong type, a number outside its type's range or
// an unknown anchor rejects the whole record. A hover delay the helper cannot
// use becomes the nearest one it can.
std::optional<FleaSettings> settings_from_object(const nlohmann::json& object);

// Appends the seven keys, in their fixed order, to `object`.
void append_settings(nlohmann::ordered_json& object, const FleaSettings& settings);

std::string settings_to_compact_json(const FleaSettings& settings);
// The file form: two-space indent, no final line break.
std::string settings_to_pretty_json(const FleaSettings& settings);
// The file reader: one object, nothing but JSON whitespace around it.
std::optional<FleaSettings> settings_from_text(std::string_view text);

}  // namespace pellora::wire
