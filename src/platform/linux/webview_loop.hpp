#pragma once
// The shell's task queue woken through the GLib main loop.
#include <functional>
#include <memory>

#include "desktop/task_queue.hpp"

namespace pellora::platform::gtk {

class LoopQueue : public std::enable_shared_from_this<LoopQueue> {
  public:
    // False when the queue is closed and the task was dropped.
    bool post(std::function<void()> task);
    // Loop thread only: runs nothing from now on.
    void close() { tasks_.close(); }
    bool closed() const { return tasks_.closed(); }

  private:
    desktop::TaskQueue tasks_;
};

}  // namespace pellora::platform::gtk
