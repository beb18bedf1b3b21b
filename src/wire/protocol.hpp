#pragma once
// The line protocol between the shell and its helper process, both directions.
// One message is one line; encoders return it without the final LF.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/result.hpp"
#include "wire/settings.hpp"

namespace pellora::wire {

// The longest line either side takes; every message is far shorter, and a longer
// line is dropped rather than gathered in memory.
inline constexpr std::size_t max_line_bytes = 64 * 1024;

// ---- shell -> helper ----
struct HostConfig {
    wire::FleaSettings settings;
    bool operator==(const HostConfig&) const = default;
};
struct HostScan {
    bool operator==(const HostScan&) const = default;
};
// The language file the shell checked: what the helper loads must be these bytes.
struct LanguageDataId {
    std::uint64_t size = 0;
    std::string sha256;  // 64 lowercase hexadecimal characters
    bool operator==(const LanguageDataId&) const = default;
};
// The language file's name in the folder the helper is told of.
inline constexpr std::string_view language_data_file_name = "eng.traineddata";
// No language file the helper loads, or the shell takes, is larger, whatever a
// line or a server says.
inline constexpr std::uint64_t language_data_max_size = 33'554'432;
struct HostTessdata {
    std::string dir;
    // The shell always sends it; a line without it (a test's, a benchmark's) has
    // the file only opened by the same rules.
    std::optional<LanguageDataId> checked = std::nullopt;
    bool operator==(const HostTessdata&) const = default;
};
using HostMsg = std::variant<HostConfig, HostScan, HostTessdata>;

std::optional<HostMsg> decode_host_msg(std::string_view line);
std::string encode_host_msg(const HostMsg& msg);

// ---- helper -> shell ----
enum class ScanSource : std::uint8_t { hotkey, hover };
enum class ScanFailReason : std::uint8_t { no_tooltip, black, capture_failed, ocr_unavailable };
enum class TallyAction : std::uint8_t { add, increment, remove_last, remove_cheapest };

std::string_view to_string(ScanSource v);
std::string_view to_string(ScanFailReason v);
std::string_view to_string(TallyAction v);

struct ScanResult {
    std::uint64_t id = 0;
    std::string text;
    std::uint8_t confidence = 0;
    std::array<std::int32_t, 4> rect{};  // x, y, width, height in screen pixels
    std::array<std::int32_t, 2> cursor{};
    bool fallback = false;
    ScanSource source = ScanSource::hotkey;
    bool operator==(const ScanResult&) const = default;
};
struct Ready {
    bool ocr = true;
    bool operator==(const Ready&) const = default;
};
struct ScanFailed {
    std::uint64_t id = 0;
    ScanFailReason reason = ScanFailReason::no_tooltip;
    bool operator==(const ScanFailed&) const = default;
};
struct HoverLeave {
    bool operator==(const HoverLeave&) const = default;
};
struct Tally {
    TallyAction action = TallyAction::add;
    bool operator==(const Tally&) const = default;
};
struct Cycle {
    bool operator==(const Cycle&) const = default;
};
using HelperMsg = std::variant<Ready, ScanResult, ScanFailed, HoverLeave, Tally, Cycle>;

std::string encode_helper_msg(const HelperMsg& msg);
// The message, or why the line does not decode.
Result<HelperMsg> decode_helper_msg(std::string_view line);

// The ScanResult as the overlay page receives it: the wire object without "t".
std::string scan_result_payload(const ScanResult& result);

// ---- chord lines, helper -> shell ----
enum class FloorDirection : std::uint8_t { up, down };
struct ChordFocus {
    char letter = 'A';
    bool operator==(const ChordFocus&) const = default;
};
struct ChordToggle {
    char letter = 'A';
    std::uint32_t number = 1;
    bool operator==(const ChordToggle&) const = default;
};
struct ChordAll {
    char letter = 'A';
    bool operator==(const ChordAll&) const = default;
};
struct ChordFloor {
    FloorDirection direction = FloorDirection::up;
    bool operator==(const ChordFloor&) const = default;
};
using ChordEvent = std::variant<ChordFocus, ChordToggle, ChordAll, ChordFloor>;

std::string format_chord_event(const ChordEvent& event);

}  // namespace pellora::wire
