#include "flea_host/routing.hpp"

#include <cstdio>
#include <string>
#include <type_traits>
#include <variant>

#include "base/json_strict.hpp"
#include "flea_host/flea_events.hpp"
#include "flea_host/overlay.hpp"
#include "wire/chord_line.hpp"
#include "wire/protocol.hpp"

namespace pellora::flea_host {
namespace {

constexpr std::string_view overlay = desktop::overlay_window_label;

void on_scan(FleaHost& host, const wire::ScanResult& result) {
    const wire::FleaSettings settings = host.state().settings();
    if (!settings.enabled) return;
    const Point cursor{result.cursor[0], result.cursor[1]};
    if (const auto shown = host.overlay().show_for_scan(cursor, settings); !shown) {
        std::fprintf(stderr, "flea: cannot show overlay: %s\n", shown.error().c_str());
        return;
    }
    (void)host.events().emit_state_to(overlay, event_scan, wire::scan_result_payload(result));
}

void on_scan_failed(FleaHost& host, const wire::ScanFailed& failed) {
    switch (failed.reason) {
        case wire::ScanFailReason::black:
            emit_flea_error(host.events(), FleaErrorKind::capture_black, message_capture_black);
            break;
        case wire::ScanFailReason::ocr_unavailable:
            emit_flea_error(host.events(), FleaErrorKind::ocr_unavailable, message_ocr_missing);
            break;
        case wire::ScanFailReason::no_tooltip:
        case wire::ScanFailReason::capture_failed:
            host.overlay().hide();
            break;
    }
}

void act_on(FleaHost& host, const wire::HelperMsg& msg) {
    std::visit(
        [&host](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, wire::Ready>) {
                if (!m.ocr) {
                    emit_flea_error(host.events(), FleaErrorKind::ocr_unavailable,
                                    message_ocr_missing);
                }
            } else if constexpr (std::is_same_v<T, wire::ScanResult>) {
                on_scan(host, m);
            } else if constexpr (std::is_same_v<T, wire::ScanFailed>) {
                on_scan_failed(host, m);
            } else if constexpr (std::is_same_v<T, wire::HoverLeave>) {
                host.overlay().hide();
            } else if constexpr (std::is_same_v<T, wire::Tally>) {
                nlohmann::ordered_json payload = nlohmann::ordered_json::object();
                payload["action"] = wire::to_string(m.action);
                (void)host.events().emit_to(overlay, event_tally, json::dump_compact(payload));
            } else if constexpr (std::is_same_v<T, wire::Cycle>) {
                (void)host.events().emit_to(overlay, event_cycle, "null");
            }
        },
        msg);
}

void on_chord_line(desktop::EventSink& events, std::string_view line) {
    const auto payload = wire::chord_payload(line);
    if (!payload) return;
    if (const auto emitted = events.emit_all(event_chord, *payload); !emitted) {
        std::fprintf(stderr, "hotkey: failed to emit %s: %s\n", std::string(event_chord).c_str(),
                     emitted.error().c_str());
    }
}

}  // namespace

void route_helper_line(FleaHost& host, std::string_view line) {
    if (line.empty() || line.front() != '{') {
        on_chord_line(host.events(), line);
        return;
    }
    const auto msg = wire::decode_helper_msg(line);
    if (!msg) {
        std::fprintf(stderr, "flea: unparsable helper message: %s\n", msg.error().c_str());
        return;
    }
    act_on(host, *msg);
}

}  // namespace pellora::flea_host
