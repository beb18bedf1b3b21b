#pragma once
// The shell's task queue woken through the GLib main loop.
#include <functional>
#include <memory>

#include "platform/loop_port.hpp"
#include "platform/task_queue.hpp"

namespace pellora::platform::linux {

class LoopQueue final : public LoopPort, public std::enable_shared_from_this<LoopQueue> {
  public:
    bool post(std::function<void()> task) override;
    bool closed() const override { return tasks_.closed(); }
    void close() override { tasks_.close(); }

  private:
    TaskQueue tasks_;
};

}  // namespace pellora::platform::linux
