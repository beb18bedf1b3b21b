#pragma once
// The webview shell as the application sees it, in two parts: window operations
// with the event loop they belong to, and the sink that delivers page events.
// The backends live in src/platform; tests use fakes.
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/geometry.hpp"
#include "base/result.hpp"
#include "desktop/command.hpp"
#include "desktop/reply.hpp"
#include "desktop/window.hpp"

namespace pellora::desktop {

// Window operations belong to the event-loop thread: other threads go through
// run_on_loop / call_on_loop.
class Windows {
  public:
    virtual ~Windows() = default;

    // ---- event-loop thread only ----
    virtual Result<> create_window(const WindowOptions& options) = 0;
    virtual bool has_window(std::string_view label) = 0;
    virtual Result<> destroy_window(std::string_view label) = 0;
    virtual std::optional<Size> inner_size_physical(std::string_view label) = 0;
    // The inner size in physical pixels the window is given.
    virtual Result<Size> set_inner_size_logical(std::string_view label, Size size) = 0;
    virtual Result<> move_physical(std::string_view label, Point top_left) = 0;
    virtual Result<> show_without_focus(std::string_view label) = 0;
    virtual Result<> hide(std::string_view label) = 0;
    virtual Result<> set_always_on_top(std::string_view label, bool on) = 0;
    virtual Result<> set_click_through(std::string_view label, bool on) = 0;
    // Whole monitor rectangles in physical pixels.
    virtual std::optional<Rect> monitor_containing(Point physical) = 0;
    virtual std::optional<Rect> primary_monitor() = 0;
    virtual Result<> evaluate_script(std::string_view label, std::string_view script) = 0;

    // ---- any thread ----
    // Runs `task` on the event-loop thread (at once when already there).
    virtual void run_on_loop(std::function<void()> task) = 0;
    virtual bool on_loop_thread() const = 0;
    // Ends the event loop.
    virtual void exit() = 0;

    // Runs `task` on the event-loop thread and waits for its result. Throws
    // std::future_error (broken promise) when the loop has ended and the task
    // was dropped.
    template <class F>
    auto call_on_loop(F&& task) -> decltype(task()) {
        using R = decltype(task());
        if (on_loop_thread()) return task();
        auto promise = std::make_shared<std::promise<R>>();
        auto future = promise->get_future();
        // The task is the promise's only owner, so a dropped task breaks it.
        run_on_loop([promise = std::move(promise), task = std::forward<F>(task)]() mutable {
            if constexpr (std::is_void_v<R>) {
                task();
                promise->set_value();
            } else {
                promise->set_value(task());
            }
        });
        return future.get();
    }
};

// Page events, from any thread.
class EventSink {
  public:
    virtual ~EventSink() = default;
    // Delivers `event` with a JSON payload to every listening page, or only to
    // the window `label`.
    virtual Result<> emit_all(std::string_view event, const std::string& payload_json) = 0;
    virtual Result<> emit_to(std::string_view label, std::string_view event,
                             const std::string& payload_json) = 0;
    // What the page of `label` is to show now: while that page has not taken the
    // events sent before, a newer state replaces a state still waiting (the
    // last one wins). A sink that keeps nothing waiting sends it as any event.
    virtual Result<> emit_state_to(std::string_view label, std::string_view event,
                                   const std::string& payload_json) {
        return emit_to(label, event, payload_json);
    }
};

// What the shell implements (src/platform); tests use fakes.
class Shell : public Windows, public EventSink {};

// What the application registers with the shell before its loop runs.
struct ShellHooks {
    // Load-finished of any webview's page.
    std::function<void(Shell&, std::string_view label)> on_page_loaded;
    // Once, after the configured windows exist and before the loop runs.
    std::function<void(Shell&)> on_startup;
    // Every page invoke that passed the bridge. Runs on the loop thread; answers
    // through `reply`, at once or later from another thread.
    std::function<void(Shell&, const CommandCall&, const Reply& reply)> dispatch;
};

}  // namespace pellora::desktop
