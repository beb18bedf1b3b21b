#pragma once
// An in-memory desktop::Shell for tests: windows with their attributes, monitors,
// emitted events per target, failure injection, and an optional loop thread.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "desktop/shell.hpp"

namespace pellora::test {

struct FakeWindow {
    desktop::WindowOptions options;  // as created
    bool visible = false;
    bool always_on_top = false;
    bool click_through = false;
    desktop::Size logical_size;
    Point position;  // physical
    int show_count = 0;
};

struct EmittedEvent {
    std::string target;  // a window label, or "*" for every page
    std::string event;
    std::string payload;
    bool state = false;  // sent as the page's state, the last one winning
    bool operator==(const EmittedEvent&) const = default;
};

class FakeShell : public desktop::Shell {
  public:
    enum class Loop {
        inline_calls,  // every thread counts as the loop thread
        own_thread,    // run_on_loop queues to a thread of the fake's own
        ended,         // the loop is over: run_on_loop drops every task
    };
    explicit FakeShell(Loop loop = Loop::inline_calls, int scale = 1);
    ~FakeShell() override;

    // ---- set-up ----
    void set_monitors(std::vector<Rect> monitors, std::optional<std::size_t> primary);
    // Makes the window operation `op` (e.g. "move_physical", "create_window",
    // "emit_all") fail with `error` until cleared.
    void set_failure(const std::string& op, std::string error);
    void clear_failure(const std::string& op);

    // ---- inspection (copies, safe from any thread) ----
    std::vector<EmittedEvent> events() const;
    std::vector<EmittedEvent> events_named(std::string_view event) const;
    void clear_events();
    std::optional<FakeWindow> window(std::string_view label) const;
    // Window operations in the order they ran, e.g. "move_physical flea-overlay".
    std::vector<std::string> operations() const;
    // Window operations that ran off the loop thread (always 0 when correct).
    int off_loop_operations() const;
    // Waits until `pred()` holds (checked after every change), up to `timeout`.
    bool wait_until(const std::function<bool()>& pred,
                    std::chrono::milliseconds timeout = std::chrono::seconds(15)) const;
    // Waits until every task queued on the loop so far has run.
    void drain_loop();

    // ---- desktop::Shell ----
    Result<> create_window(const desktop::WindowOptions& options) override;
    bool has_window(std::string_view label) override;
    Result<> destroy_window(std::string_view label) override;
    std::optional<desktop::Size> inner_size_physical(std::string_view label) override;
    Result<desktop::Size> set_inner_size_logical(std::string_view label,
                                                 desktop::Size size) override;
    Result<> move_physical(std::string_view label, Point top_left) override;
    Result<> show_without_focus(std::string_view label) override;
    Result<> hide(std::string_view label) override;
    Result<> set_always_on_top(std::string_view label, bool on) override;
    Result<> set_click_through(std::string_view label, bool on) override;
    std::optional<Rect> monitor_containing(Point physical) override;
    std::optional<Rect> primary_monitor() override;
    Result<> evaluate_script(std::string_view label, std::string_view script) override;
    Result<> emit_all(std::string_view event, const std::string& payload_json) override;
    Result<> emit_to(std::string_view label, std::string_view event,
                     const std::string& payload_json) override;
    Result<> emit_state_to(std::string_view label, std::string_view event,
                           const std::string& payload_json) override;
    void run_on_loop(std::function<void()> task) override;
    bool on_loop_thread() const override;
    void exit() override;

  private:
    // Records the call; returns the injected failure for `op`, if any.
    Result<> enter(const std::string& op, std::string_view label);
    FakeWindow* find(std::string_view label);
    void loop_main();

    const Loop loop_mode_;
    const int scale_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::map<std::string, FakeWindow, std::less<>> windows_;
    std::vector<Rect> monitors_;
    std::optional<std::size_t> primary_;
    std::map<std::string, std::string> failures_;
    std::vector<EmittedEvent> events_;
    std::vector<std::string> operations_;
    int off_loop_ = 0;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    std::thread loop_thread_;
};

}  // namespace pellora::test
