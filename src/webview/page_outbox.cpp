#include "webview/page_outbox.hpp"

namespace pellora::webview {

PageOutbox::Pushed PageOutbox::push(std::string message, Kind kind) {
    if (in_flight_ < max_in_flight && waiting_.empty()) {
        ++in_flight_;
        return {std::move(message)};
    }
    // Only a state with nothing after it may give way: anything between the two
    // was emitted in the light of the older one.
    if (kind == Kind::state && !waiting_.empty() && waiting_.back().kind == Kind::state) {
        waiting_.back().message = std::move(message);
        return {};
    }
    if (waiting_.size() < max_waiting || kind == Kind::state) {
        waiting_.push_back({std::move(message), kind});
        return {};
    }
    ++dropped_;
    const bool began = !dropping_;
    dropping_ = true;
    return {std::nullopt, began};
}

std::optional<std::string> PageOutbox::taken() {
    if (in_flight_ > 0) --in_flight_;
    if (waiting_.empty() || in_flight_ >= max_in_flight) return std::nullopt;
    ++in_flight_;
    auto next = std::move(waiting_.front().message);
    waiting_.pop_front();
    if (waiting_.empty()) dropping_ = false;
    return next;
}

void PageOutbox::reset() {
    waiting_.clear();
    in_flight_ = 0;
    dropping_ = false;
}

}  // namespace pellora::webview
