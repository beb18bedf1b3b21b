#pragma once
// The shell's event loop on Win32: the thread's message pump, and tasks from
// other threads handed to it through a message-only window.
#include <windows.h>

#include <functional>
#include <thread>

#include "desktop/task_queue.hpp"

namespace pellora::platform::windows {

class MessageLoop {
  public:
    // On the thread that will pump the messages.
    MessageLoop();
    ~MessageLoop();
    MessageLoop(const MessageLoop&) = delete;
    MessageLoop& operator=(const MessageLoop&) = delete;

    // Any thread; false when the loop is closed and the task was dropped.
    // Always deferred, never run inside this call.
    bool post(std::function<void()> task);
    bool on_loop_thread() const { return std::this_thread::get_id() == thread_; }

    // Loop thread: pumps messages until quit().
    void run();
    void quit();
    // Loop thread: drops every task from now on.
    void close() { tasks_.close(); }

  private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    desktop::TaskQueue tasks_;
    std::thread::id thread_ = std::this_thread::get_id();
    HWND window_ = nullptr;
};

}  // namespace pellora::platform::windows
