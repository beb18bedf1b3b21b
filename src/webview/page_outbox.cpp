#include "webview/page_outbox.hpp"

#include <algorithm>

namespace pellora::webview {

std::optional<std::string> PageOutbox::push(std::string message, Kind kind) {
    if (in_flight_ < max_in_flight && waiting_.empty()) {
        ++in_flight_;
        return message;
    }
    // The newer state goes last, after whatever was emitted before it.
    if (kind == Kind::state)
        std::erase_if(waiting_, [](const Waiting& w) { return w.kind == Kind::state; });
    waiting_.push_back({std::move(message), kind});
    return std::nullopt;
}

std::optional<std::string> PageOutbox::taken() {
    if (in_flight_ > 0) --in_flight_;
    if (waiting_.empty() || in_flight_ >= max_in_flight) return std::nullopt;
    ++in_flight_;
    auto next = std::move(waiting_.front().message);
    waiting_.pop_front();
    return next;
}

void PageOutbox::reset() {
    waiting_.clear();
    in_flight_ = 0;
}

}  // namespace pellora::webview
