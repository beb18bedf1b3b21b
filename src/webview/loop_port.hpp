#pragma once
// How work reaches the shell's event-loop thread from any thread; each backend
// wakes its own loop. Shared, so that a reply answered after the shell is gone
// meets a closed port instead of freed memory.
#include <functional>

namespace pellora::webview {

class LoopPort {
  public:
    virtual ~LoopPort() = default;
    // Any thread. Always deferred, never run inside this call; false when the
    // port is closed and the task was dropped.
    virtual bool post(std::function<void()> task) = 0;
    virtual bool closed() const = 0;
    // Loop thread: drops every task from now on.
    virtual void close() = 0;
};

}  // namespace pellora::webview
