#include "platform/linux/gtk_loop.hpp"

#include <glib.h>

namespace pellora::platform::linux {

namespace {

using Owner = std::weak_ptr<LoopQueue>;

}  // namespace

bool LoopQueue::post(std::function<void()> task) {
    const auto posted = tasks_.post(std::move(task));
    if (posted == webview::TaskQueue::Posted::needs_wake) {
        // An idle source of the default context: always deferred, never run
        // inside this call even on the loop thread.
        auto owner = std::make_unique<Owner>(weak_from_this());
        GSource* source = g_idle_source_new();
        g_source_set_priority(source, G_PRIORITY_DEFAULT);
        g_source_set_callback(
            source,
            [](gpointer data) -> gboolean {
                if (auto queue = static_cast<Owner*>(data)->lock()) queue->tasks_.run_pending();
                return G_SOURCE_REMOVE;
            },
            owner.release(), [](gpointer data) { delete static_cast<Owner*>(data); });
        g_source_attach(source, nullptr);
        g_source_unref(source);
    }
    return posted != webview::TaskQueue::Posted::dropped;
}

}  // namespace pellora::platform::linux
