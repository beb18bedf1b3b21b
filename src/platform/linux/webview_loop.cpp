#include "platform/linux/webview_loop.hpp"

#include <glib.h>

#include "platform/linux/gtk_object.hpp"

namespace pellora::platform::gtk {

namespace {

using Owner = std::weak_ptr<LoopQueue>;

}  // namespace

bool LoopQueue::post(std::function<void()> task) {
    bool schedule = false;
    {
        std::lock_guard lock(mutex_);
        if (closed_) return false;
        tasks_.push_back(std::move(task));
        schedule = !scheduled_;
        scheduled_ = true;
    }
    if (schedule) {
        // An idle source of the default context: always deferred, never run
        // inside this call even on the loop thread.
        auto owner = std::make_unique<Owner>(weak_from_this());
        GSource* source = g_idle_source_new();
        g_source_set_priority(source, G_PRIORITY_DEFAULT);
        g_source_set_callback(
            source,
            [](gpointer data) -> gboolean {
                if (auto queue = static_cast<Owner*>(data)->lock()) queue->run_pending();
                return G_SOURCE_REMOVE;
            },
            owner.release(), [](gpointer data) { delete static_cast<Owner*>(data); });
        g_source_attach(source, nullptr);
        g_source_unref(source);
    }
    return true;
}

void LoopQueue::run_pending() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        scheduled_ = false;
        if (closed_) return;
        batch.swap(tasks_);
    }
    for (auto& task : batch) task();
}

void LoopQueue::close() {
    std::deque<std::function<void()>> dropped;
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(tasks_);
}

}  // namespace pellora::platform::gtk
