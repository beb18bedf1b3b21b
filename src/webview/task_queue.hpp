#pragma once
// Tasks handed to an event-loop thread from any thread, apart from how the loop
// is woken. Once closed, tasks are dropped unrun, so a caller waiting for an
// answer sees a broken promise instead of waiting forever.
#include <deque>
#include <functional>
#include <mutex>

namespace pellora::webview {

class TaskQueue {
  public:
    enum class Posted {
        dropped,    // the queue is closed
        queued,     // a wake-up is already on its way
        needs_wake  // the first of a batch: the loop must be woken to run it
    };
    Posted post(std::function<void()> task);
    // The wake-up that post() asked for could not be sent: the next post asks
    // again, so the queue never waits for a wake-up that is not coming.
    void wake_failed();
    // Loop thread: runs what was queued before the call, in order.
    void run_pending();
    // Loop thread: runs nothing from now on.
    void close();
    bool closed() const;

  private:
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;
    bool woken_ = false;
    bool closed_ = false;
};

}  // namespace pellora::webview
