#pragma once
// One updater operation at a time. A page that calls again while an operation
// runs (a reload, an impatient button, a hostile script) gets no thread of its
// own: the same command shares the running one's answer, another is refused.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "desktop/reply.hpp"

namespace pellora::app::updater {

// What a call for another updater command hears while one runs.
inline constexpr std::string_view updater_busy_text = "an update check is already running";

class OperationGuard {
  public:
    // Runs `body` on a thread of its own without waiting for it; throws when it cannot.
    using Start = std::function<void(std::function<void()> body)>;

    // Empty `start`: a detached thread, so ending the shell never waits for a
    // slow update server.
    explicit OperationGuard(Start start = {});

    // Answers `reply` with what `operation` gives, run for `command`, or with
    // the answer of the `command` already running.
    void run(std::string_view command, std::function<desktop::CommandOutcome()> operation,
             desktop::Reply reply);

  private:
    struct State;
    Start start_;
    std::shared_ptr<State> state_;
};

}  // namespace pellora::app::updater
