#include "support/fake_shell.hpp"

#include <future>

namespace pellora::test {

FakeShell::FakeShell(Loop loop, int scale) : loop_mode_(loop), scale_(scale) {
    if (loop_mode_ == Loop::own_thread) loop_thread_ = std::thread([this] { loop_main(); });
}

FakeShell::~FakeShell() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (loop_thread_.joinable()) loop_thread_.join();
}

void FakeShell::loop_main() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            if (tasks_.empty()) return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
        changed_.notify_all();
    }
}

void FakeShell::set_monitors(std::vector<Rect> monitors, std::optional<std::size_t> primary) {
    std::lock_guard lock(mutex_);
    monitors_ = std::move(monitors);
    primary_ = primary;
}

void FakeShell::set_failure(const std::string& op, std::string error) {
    std::lock_guard lock(mutex_);
    failures_[op] = std::move(error);
}

void FakeShell::clear_failure(const std::string& op) {
    std::lock_guard lock(mutex_);
    failures_.erase(op);
}

std::vector<EmittedEvent> FakeShell::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

std::vector<EmittedEvent> FakeShell::events_named(std::string_view event) const {
    std::vector<EmittedEvent> out;
    for (auto& e : events()) {
        if (e.event == event) out.push_back(e);
    }
    return out;
}

void FakeShell::clear_events() {
    std::lock_guard lock(mutex_);
    events_.clear();
}

std::optional<FakeWindow> FakeShell::window(std::string_view label) const {
    std::lock_guard lock(mutex_);
    const auto it = windows_.find(label);
    if (it == windows_.end()) return std::nullopt;
    return it->second;
}

std::vector<std::string> FakeShell::operations() const {
    std::lock_guard lock(mutex_);
    return operations_;
}

int FakeShell::off_loop_operations() const {
    std::lock_guard lock(mutex_);
    return off_loop_;
}

bool FakeShell::wait_until(const std::function<bool()>& pred,
                           std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(mutex_);
    while (true) {
        lock.unlock();
        if (pred()) return true;
        lock.lock();
        if (changed_.wait_until(lock, deadline) == std::cv_status::timeout) {
            lock.unlock();
            return pred();
        }
    }
}

void FakeShell::drain_loop() {
    if (loop_mode_ == Loop::inline_calls) return;
    call_on_loop([] {});
}

Result<> FakeShell::enter(const std::string& op, std::string_view label) {
    // Called with mutex_ held.
    operations_.push_back(op + " " + std::string(label));
    if (!on_loop_thread()) ++off_loop_;
    const auto it = failures_.find(op);
    if (it != failures_.end()) return fail(it->second);
    return {};
}

FakeWindow* FakeShell::find(std::string_view label) {
    const auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : &it->second;
}

Result<> FakeShell::create_window(const desktop::WindowOptions& options) {
    std::lock_guard lock(mutex_);
    if (auto entered = enter("create_window", options.label); !entered) return entered;
    if (find(options.label)) return fail("a window with this label exists");
    FakeWindow w;
    w.options = options;
    w.visible = options.visible;
    w.always_on_top = options.always_on_top;
    w.logical_size = {options.width, options.height};
    if (options.position) {
        w.position = {options.position->x * scale_, options.position->y * scale_};
    }
    windows_.emplace(options.label, std::move(w));
    changed_.notify_all();
    return {};
}

bool FakeShell::has_window(std::string_view label) {
    std::lock_guard lock(mutex_);
    (void)enter("has_window", label);
    return find(label) != nullptr;
}

Result<> FakeShell::destroy_window(std::string_view label) {
    std::lock_guard lock(mutex_);
    if (auto entered = enter("destroy_window", label); !entered) return entered;
    const auto it = windows_.find(label);
    if (it == windows_.end()) return fail("no such window");
    windows_.erase(it);
    changed_.notify_all();
    return {};
}

std::optional<desktop::Size> FakeShell::inner_size_physical(std::string_view label) {
    std::lock_guard lock(mutex_);
    if (!enter("inner_size_physical", label)) return std::nullopt;
    const FakeWindow* w = find(label);
    if (!w) return std::nullopt;
    return desktop::Size{w->logical_size.width * scale_, w->logical_size.height * scale_};
}

#define PELLORA_FAKE_WINDOW_OP(op, label)                                        \
    std::lock_guard lock(mutex_);                                                \
    if (auto entered = enter(op, label); !entered) return fail(entered.error()); \
    FakeWindow* w = find(label);                                                 \
    if (!w) return fail("no such window");

Result<desktop::Size> FakeShell::set_inner_size_logical(std::string_view label,
                                                        desktop::Size size) {
    PELLORA_FAKE_WINDOW_OP("set_inner_size_logical", label)
    w->logical_size = size;
    changed_.notify_all();
    return desktop::Size{size.width * scale_, size.height * scale_};
}

Result<> FakeShell::move_physical(std::string_view label, Point top_left) {
    PELLORA_FAKE_WINDOW_OP("move_physical", label)
    w->position = top_left;
    changed_.notify_all();
    return {};
}

Result<> FakeShell::show_without_focus(std::string_view label) {
    PELLORA_FAKE_WINDOW_OP("show_without_focus", label)
    w->visible = true;
    ++w->show_count;
    changed_.notify_all();
    return {};
}

Result<> FakeShell::hide(std::string_view label) {
    PELLORA_FAKE_WINDOW_OP("hide", label)
    w->visible = false;
    changed_.notify_all();
    return {};
}

Result<> FakeShell::set_always_on_top(std::string_view label, bool on) {
    PELLORA_FAKE_WINDOW_OP("set_always_on_top", label)
    w->always_on_top = on;
    changed_.notify_all();
    return {};
}

Result<> FakeShell::set_click_through(std::string_view label, bool on) {
    PELLORA_FAKE_WINDOW_OP("set_click_through", label)
    w->click_through = on;
    changed_.notify_all();
    return {};
}

#undef PELLORA_FAKE_WINDOW_OP

std::optional<Rect> FakeShell::monitor_containing(Point p) {
    std::lock_guard lock(mutex_);
    (void)enter("monitor_containing", "");
    for (const Rect& m : monitors_) {
        if (p.x >= m.x && p.x < m.x + m.width && p.y >= m.y && p.y < m.y + m.height) return m;
    }
    return std::nullopt;
}

std::optional<Rect> FakeShell::primary_monitor() {
    std::lock_guard lock(mutex_);
    (void)enter("primary_monitor", "");
    if (!primary_ || *primary_ >= monitors_.size()) return std::nullopt;
    return monitors_[*primary_];
}

Result<> FakeShell::evaluate_script(std::string_view label, std::string_view) {
    std::lock_guard lock(mutex_);
    if (auto entered = enter("evaluate_script", label); !entered) return entered;
    if (!find(label)) return fail("no such window");
    return {};
}

Result<> FakeShell::emit_all(std::string_view event, const std::string& payload_json) {
    std::lock_guard lock(mutex_);
    if (const auto it = failures_.find("emit_all"); it != failures_.end()) return fail(it->second);
    events_.push_back({"*", std::string(event), payload_json});
    changed_.notify_all();
    return {};
}

Result<> FakeShell::emit_to(std::string_view label, std::string_view event,
                            const std::string& payload_json) {
    std::lock_guard lock(mutex_);
    if (const auto it = failures_.find("emit_to"); it != failures_.end()) return fail(it->second);
    events_.push_back({std::string(label), std::string(event), payload_json});
    changed_.notify_all();
    return {};
}

Result<> FakeShell::emit_state_to(std::string_view label, std::string_view event,
                                  const std::string& payload_json) {
    std::lock_guard lock(mutex_);
    if (const auto it = failures_.find("emit_to"); it != failures_.end()) return fail(it->second);
    events_.push_back({std::string(label), std::string(event), payload_json, true});
    changed_.notify_all();
    return {};
}

void FakeShell::run_on_loop(std::function<void()> task) {
    if (loop_mode_ == Loop::ended) return;
    if (on_loop_thread()) {
        task();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    changed_.notify_all();
}

bool FakeShell::on_loop_thread() const {
    return loop_mode_ == Loop::inline_calls || std::this_thread::get_id() == loop_thread_.get_id();
}

void FakeShell::exit() {}

}  // namespace pellora::test
