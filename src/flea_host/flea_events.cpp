#include "flea_host/flea_events.hpp"

#include "base/json_strict.hpp"

namespace pellora::flea_host {

std::string_view to_string(FleaErrorKind kind) {
    switch (kind) {
        case FleaErrorKind::ocr_unavailable:
            return "ocrUnavailable";
        case FleaErrorKind::capture_black:
            return "captureBlack";
        case FleaErrorKind::helper_dead:
            return "helperDead";
    }
    return "ocrUnavailable";
}

std::string flea_error_payload(FleaErrorKind kind, std::string_view message) {
    nlohmann::ordered_json payload = nlohmann::ordered_json::object();
    payload["kind"] = to_string(kind);
    payload["message"] = message;
    return json::dump_compact(payload);
}

void emit_flea_error(desktop::EventSink& events, FleaErrorKind kind, std::string_view message) {
    (void)events.emit_all(event_error, flea_error_payload(kind, message));
}

}  // namespace pellora::flea_host
