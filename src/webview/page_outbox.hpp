#pragma once
// Events on their way to one window's page. The engine hands a message to the
// page asynchronously and says when the page has taken it; until then at most
// a few are out, the rest wait here. A state event (what the page shows now)
// that is still waiting is replaced by a newer one, so a source that floods
// state costs constant memory and the page sees the last state.
#include <cstddef>
#include <deque>
#include <optional>
#include <string>

namespace pellora::webview {

class PageOutbox {
  public:
    static constexpr std::size_t max_in_flight = 8;

    enum class Kind { every, state };

    // The message to hand to the page now, if it may go at once.
    std::optional<std::string> push(std::string message, Kind kind);
    // The page took one; the next to hand over, if any waits.
    std::optional<std::string> taken();
    // A new document: nothing waiting is for it, and what is out is not awaited.
    void reset();

    std::size_t waiting() const { return waiting_.size(); }
    std::size_t in_flight() const { return in_flight_; }

  private:
    struct Waiting {
        std::string message;
        Kind kind;
    };
    std::deque<Waiting> waiting_;
    std::size_t in_flight_ = 0;
};

}  // namespace pellora::webview
