#pragma once
// The shell's task queue woken through the GLib main loop.
#include <functional>
#include <memory>

#include "webview/loop_port.hpp"
#include "webview/task_queue.hpp"

namespace pellora::platform::linux {

class LoopQueue final : public webview::LoopPort, public std::enable_shared_from_this<LoopQueue> {
  public:
    bool post(std::function<void()> task) override;
    bool closed() const override { return tasks_.closed(); }
    void close() override { tasks_.close(); }

  private:
    webview::TaskQueue tasks_;
};

}  // namespace pellora::platform::linux
