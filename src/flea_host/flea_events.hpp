#pragma once
// The flea tooltip's page events: names, targets and payload forms.
#include <string>
#include <string_view>

#include "desktop/shell.hpp"
#include "desktop/window.hpp"

namespace pellora::flea_host {

inline constexpr std::string_view event_scan = "flea:scan";
inline constexpr std::string_view event_hide = "flea:hide";
inline constexpr std::string_view event_error = "flea:error";
inline constexpr std::string_view event_tally = "flea:tally";
inline constexpr std::string_view event_cycle = "flea:cycle";
inline constexpr std::string_view event_settings = "flea:settings";
inline constexpr std::string_view event_chord = "hotkey:chord";

enum class FleaErrorKind { ocr_unavailable, capture_black, helper_dead };

inline constexpr std::string_view message_ocr_missing =
    "Text recognition is unavailable \u2014 the language data is missing.";
inline constexpr std::string_view message_download_failed =
    "Couldn't download the text-recognition data. Check your connection and re-enable the flea "
    "tooltip.";
inline constexpr std::string_view message_capture_black =
    "Couldn't read the screen. Set Tarkov to Borderless \u2014 exclusive fullscreen can't be "
    "captured.";
inline constexpr std::string_view message_helper_dead =
    "The hotkey helper stopped. Restart Pellora to bring it back.";

std::string_view to_string(FleaErrorKind kind);

// {"kind":...,"message":...}
std::string flea_error_payload(FleaErrorKind kind, std::string_view message);

// Emits flea:error to every page; a failed emit is ignored.
void emit_flea_error(desktop::EventSink& events, FleaErrorKind kind, std::string_view message);

}  // namespace pellora::flea_host
