#include "webview/task_queue.hpp"

namespace pellora::webview {

TaskQueue::Posted TaskQueue::post(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    if (closed_) return Posted::dropped;
    tasks_.push_back(std::move(task));
    if (woken_) return Posted::queued;
    woken_ = true;
    return Posted::needs_wake;
}

void TaskQueue::wake_failed() {
    std::lock_guard lock(mutex_);
    woken_ = false;
}

void TaskQueue::run_pending() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        woken_ = false;
        if (closed_) return;
        batch.swap(tasks_);
    }
    for (auto& task : batch) task();
}

bool TaskQueue::closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

void TaskQueue::close() {
    std::deque<std::function<void()>> dropped;
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(tasks_);
}

}  // namespace pellora::webview
