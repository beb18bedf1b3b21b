#pragma once
// Tasks handed to the event-loop thread from any thread. Once closed, tasks are
// dropped unrun, so a caller waiting for an answer sees a broken promise
// instead of waiting forever.
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace pellora::platform::gtk {

class LoopQueue : public std::enable_shared_from_this<LoopQueue> {
  public:
    // False when the queue is closed and the task was dropped.
    bool post(std::function<void()> task);
    // Loop thread only: runs nothing from now on.
    void close();

  private:
    void run_pending();

    std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;
    bool scheduled_ = false;
    bool closed_ = false;
};

}  // namespace pellora::platform::gtk
