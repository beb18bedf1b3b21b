#pragma once
// The webview shell as the application sees it. The GTK/WebKitGTK backend lives
// in src/platform/linux; tests use a fake. Window operations belong to the
// event-loop thread: other threads go through run_on_loop / call_on_loop.
#include <any>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <variant>

#include <nlohmann/json.hpp>

#include "base/geometry.hpp"

namespace pellora::app {

// A failure is its description; success is an empty optional.
using Status = std::optional<std::string>;

struct WindowOptions {
    std::string label;
    std::string url;  // absolute
    std::string title;
    int width = 800;  // inner size, logical pixels
    int height = 600;
    std::optional<Point> position;  // logical pixels; none: placed by the system
    bool visible = true;
    bool decorations = true;
    bool shadow = true;
    bool transparent = false;  // window and webview background
    bool always_on_top = false;
    bool skip_taskbar = false;
    bool resizable = true;
    bool minimizable = true;
    bool maximizable = true;
    bool closable = true;
    bool focused = true;    // focused when created
    bool focusable = true;  // can ever take keyboard focus
};

struct Size {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool operator==(const Size&) const = default;
};

// One page invoke, as the engine reports it: `window` and `origin` come from
// the engine, never from the page.
struct CommandCall {
    std::string name;
    nlohmann::json args = nlohmann::json::object();
    std::string window;
    std::string origin;  // e.g. "http://localhost:3000"; "null" for opaque origins
};

struct CommandOutcome {
    static CommandOutcome ok(nlohmann::ordered_json value = nullptr) {
        return {true, std::move(value), {}};
    }
    static CommandOutcome fail(std::string error) { return {false, nullptr, std::move(error)}; }
    bool success = true;
    nlohmann::ordered_json value;  // on success; keys keep their order on the way to the page
    std::string error;             // on failure
};

class Shell {
  public:
    virtual ~Shell() = default;

    // ---- windows (event-loop thread only) ----
    virtual Status create_window(const WindowOptions& options) = 0;
    virtual bool has_window(std::string_view label) = 0;
    virtual Status destroy_window(std::string_view label) = 0;
    virtual std::optional<Size> inner_size_physical(std::string_view label) = 0;
    virtual Status set_inner_size_logical(std::string_view label, Size size) = 0;
    virtual Status move_physical(std::string_view label, Point top_left) = 0;
    virtual Status show_without_focus(std::string_view label) = 0;
    virtual Status hide(std::string_view label) = 0;
    virtual Status set_always_on_top(std::string_view label, bool on) = 0;
    virtual Status set_click_through(std::string_view label, bool on) = 0;
    // Whole monitor rectangles in physical pixels.
    virtual std::optional<Rect> monitor_containing(Point physical) = 0;
    virtual std::optional<Rect> primary_monitor() = 0;
    virtual Status evaluate_script(std::string_view label, std::string_view script) = 0;

    // ---- any thread ----
    // Delivers `event` with a JSON payload to every listening page, or only to
    // the window `label`. Returns a description on failure.
    virtual Status emit_all(std::string_view event, const std::string& payload_json) = 0;
    virtual Status emit_to(std::string_view label, std::string_view event,
                           const std::string& payload_json) = 0;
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

    // ---- shared state, looked up by type ----
    template <class T>
    void manage(std::shared_ptr<T> state) {
        std::lock_guard lock(state_mutex_);
        states_[std::type_index(typeid(T))] = std::move(state);
    }
    template <class T>
    std::shared_ptr<T> state() {
        std::lock_guard lock(state_mutex_);
        const auto it = states_.find(std::type_index(typeid(T)));
        if (it == states_.end()) return nullptr;
        return std::any_cast<std::shared_ptr<T>>(it->second);
    }

  protected:
    // Lets go of every shared state; holders of one keep it alive.
    void drop_states() {
        std::unordered_map<std::type_index, std::any> dropped;
        {
            std::lock_guard lock(state_mutex_);
            dropped.swap(states_);
        }
    }  // destroyed outside the lock: a state's destructor may look up another

  private:
    std::mutex state_mutex_;
    std::unordered_map<std::type_index, std::any> states_;
};

// What the application registers with the shell before its loop runs.
struct ShellHooks {
    // Load-finished of any webview's page.
    std::function<void(Shell&, std::string_view label)> on_page_loaded;
    // Once, after the configured windows exist and before the loop runs.
    std::function<void(Shell&)> on_startup;
    // Every page invoke that passed the bridge. Runs on the loop thread.
    std::function<CommandOutcome(Shell&, const CommandCall&)> dispatch;
};

}  // namespace pellora::app
