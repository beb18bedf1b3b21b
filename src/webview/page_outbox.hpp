#pragma once
// Events on their way to one window's page. The engine hands a message to the
// page asynchronously and says when the page has taken it; until then at most
// a few are out, the rest wait here, in the order they were emitted. A state
// event (what the page shows now) replaces a waiting state only when it is the
// last one waiting: an event never overtakes another, so a tally still follows
// the scan it was meant for. The wait is bounded: a page that lags that far
// misses the newer events until it catches up, except the latest state, which
// still goes last.
#include <cstddef>
#include <deque>
#include <optional>
#include <string>

namespace pellora::webview {

class PageOutbox {
  public:
    static constexpr std::size_t max_in_flight = 8;
    // Beyond this, events are dropped; one more place is kept for a state.
    static constexpr std::size_t max_waiting = 1024;

    enum class Kind { every, state };

    struct Pushed {
        // The message to hand to the page now, if it may go at once.
        std::optional<std::string> now;
        // This push dropped the first event since the page last caught up.
        bool began_dropping = false;
    };

    Pushed push(std::string message, Kind kind);
    // The page took one; the next to hand over, if any waits.
    std::optional<std::string> taken();
    // A new document: nothing waiting is for it, and what is out is not awaited.
    void reset();

    std::size_t waiting() const { return waiting_.size(); }
    std::size_t in_flight() const { return in_flight_; }
    std::size_t dropped() const { return dropped_; }

  private:
    struct Waiting {
        std::string message;
        Kind kind;
    };
    std::deque<Waiting> waiting_;
    std::size_t in_flight_ = 0;
    std::size_t dropped_ = 0;  // in all
    bool dropping_ = false;    // since the page last caught up
};

}  // namespace pellora::webview
