#pragma once
// The shell's event loop on Win32: the thread's message pump, and tasks from
// other threads handed to it through a message-only window.
#include <windows.h>

#include <functional>
#include <memory>
#include <thread>

#include "webview/task_queue.hpp"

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
    bool post(std::function<void()> task) { return poster()(std::move(task)); }

    // Posts like post(), and may outlive the loop: tasks are dropped then.
    class Poster {
      public:
        bool operator()(std::function<void()> task) const;
        bool closed() const { return tasks_->closed(); }
        // Loop thread: drops every task from now on.
        void close() const { tasks_->close(); }

      private:
        friend class MessageLoop;
        Poster(std::shared_ptr<webview::TaskQueue> tasks, HWND window)
            : tasks_(std::move(tasks)), window_(window) {}
        std::shared_ptr<webview::TaskQueue> tasks_;
        HWND window_;
    };
    Poster poster() const { return Poster(tasks_, window_); }
    bool on_loop_thread() const { return std::this_thread::get_id() == thread_; }

    // Loop thread: pumps messages until quit().
    void run();
    void quit();
    // Loop thread: drops every task from now on.
    void close() { tasks_->close(); }

  private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    std::shared_ptr<webview::TaskQueue> tasks_ = std::make_shared<webview::TaskQueue>();
    std::thread::id thread_ = std::this_thread::get_id();
    HWND window_ = nullptr;
};

}  // namespace pellora::platform::windows
