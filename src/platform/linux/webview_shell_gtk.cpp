#include "platform/linux/webview_shell_gtk.hpp"

#include <algorithm>

#include "platform/linux/gtk_monitors.hpp"

namespace pellora::platform::gtk {

GtkShell::GtkShell(const ShellConfig& config, const desktop::ShellHooks& hooks)
    : config_(config), hooks_(hooks), grants_(config.grants) {
    window_events_.on_page_committed = [this](const std::string& label) {
        // The page that listened is gone; its successor registers afresh.
        listeners_.clear(label);
    };
    window_events_.on_page_loaded = [this](const std::string& label) {
        if (hooks_.on_page_loaded) hooks_.on_page_loaded(*this, label);
    };
    window_events_.on_invoke = [this](const std::string& label, std::string_view posted,
                                      ScriptReply reply) {
        on_invoke(label, posted, std::move(reply));
    };
    window_events_.on_destroyed = [this](const std::string& label) { on_destroyed(label); };
}

GtkShell::~GtkShell() {
    queue_->close();
    windows_.clear();
}

Result<> GtkShell::run() {
    for (const auto& options : config_.windows) {
        if (const auto created = create_window(options); !created)
            return fail("cannot create window \"" + options.label + "\": " + created.error());
        windows_.configure(options.label);
    }
    if (hooks_.on_startup) hooks_.on_startup(*this);
    if (!exit_requested_ && !windows_.none_configured_left()) g_main_loop_run(loop_.get());
    queue_->close();
    waiting_.clear();  // no answer can reach them now
    windows_.clear();
    // Let the toolkit take the windows off the screen before returning.
    for (int i = 0; i < 100 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
    return {};
}

Result<> GtkShell::create_window(const desktop::WindowOptions& options) {
    if (auto admitted = windows_.admits(options); !admitted) return admitted;
    windows_.add(options.label,
                 std::make_unique<WebviewWindow>(options, config_.grants.origins,
                                                 config_.icon_rgba_32x32, window_events_));
    return {};
}

bool GtkShell::has_window(std::string_view label) {
    return windows_.find(label) != nullptr;
}

Result<> GtkShell::destroy_window(std::string_view label) {
    if (!windows_.find(label)) return no_window(label);
    on_destroyed(std::string(label));  // destroys it without a close request
    return {};
}

std::optional<desktop::Size> GtkShell::inner_size_physical(std::string_view label) {
    if (auto* w = windows_.find(label)) return w->inner_size_physical();
    return std::nullopt;
}

Result<> GtkShell::set_inner_size_logical(std::string_view label, desktop::Size size) {
    return windows_.with(label, [&](WebviewWindow& w) { return w.set_inner_size_logical(size); });
}

Result<> GtkShell::move_physical(std::string_view label, Point top_left) {
    return windows_.with(label, [&](WebviewWindow& w) { return w.move_physical(top_left); });
}

Result<> GtkShell::show_without_focus(std::string_view label) {
    return windows_.with(label, [](WebviewWindow& w) { return w.show_without_focus(); });
}

Result<> GtkShell::hide(std::string_view label) {
    return windows_.with(label, [](WebviewWindow& w) -> Result<> {
        w.hide();
        return {};
    });
}

Result<> GtkShell::set_always_on_top(std::string_view label, bool on) {
    return windows_.with(label, [&](WebviewWindow& w) -> Result<> {
        w.set_keep_above(on);
        return {};
    });
}

Result<> GtkShell::set_click_through(std::string_view label, bool on) {
    return windows_.with(label, [&](WebviewWindow& w) { return w.set_click_through(on); });
}

std::optional<Rect> GtkShell::monitor_containing(Point physical) {
    return gtk::monitor_containing(physical);
}

std::optional<Rect> GtkShell::primary_monitor() {
    return gtk::primary_monitor();
}

Result<> GtkShell::evaluate_script(std::string_view label, std::string_view script) {
    return windows_.with(label, [&](WebviewWindow& w) -> Result<> {
        w.evaluate(script, false);
        return {};
    });
}

Result<> GtkShell::emit_all(std::string_view event, const std::string& payload_json) {
    return emit(std::nullopt, event, payload_json);
}

Result<> GtkShell::emit_to(std::string_view label, std::string_view event,
                           const std::string& payload_json) {
    return emit(std::string(label), event, payload_json);
}

Result<> GtkShell::emit(std::optional<std::string> label, std::string_view event,
                        const std::string& payload_json) {
    if (!desktop::bridge::valid_event_name(event))
        return fail("invalid event name \"" + std::string(event) + "\"");
    auto script = desktop::bridge::delivery_script(event, payload_json);
    if (!script) return fail("the payload of " + std::string(event) + " is not JSON");
    auto task = [this, label = std::move(label), event = std::string(event),
                 script = std::move(*script)] { deliver(label, event, script); };
    if (on_loop_thread()) {
        task();
    } else if (!queue_->post(std::move(task))) {
        return fail("the shell has ended");
    }
    return {};
}

void GtkShell::deliver(const std::optional<std::string>& label, const std::string& event,
                       const std::string& script) {
    windows_.for_each([&](const std::string& name, WebviewWindow& window) {
        if ((!label || *label == name) && listeners_.listens(name, event))
            window.evaluate(script, true);
    });
}

void GtkShell::on_invoke(const std::string& label, std::string_view posted, ScriptReply reply) {
    auto decoded = desktop::bridge::decode_posted_call(posted);
    if (!decoded) return reply.answer(desktop::bridge::reply_text(fail(decoded.error())));
    const std::uint64_t id = next_waiting_++;
    waiting_.emplace(id, std::move(reply));
    // On the loop thread an answer goes out at once, ahead of any event emitted
    // after it; from other threads it is queued. A closed queue means the shell
    // has ended: nothing is answered then.
    const desktop::Reply answer(
        [this, id, queue = queue_, loop_thread = loop_thread_](desktop::CommandOutcome outcome) {
            auto task = [this, id, text = desktop::bridge::reply_text(outcome)] {
                answer_waiting(id, text);
            };
            if (std::this_thread::get_id() != loop_thread)
                queue->post(std::move(task));
            else if (!queue->closed())
                task();
        });
    const desktop::bridge::AppInfo info{config_.app_name, config_.app_version};
    desktop::bridge::answer_call(*this, hooks_, grants_, listeners_, info, label,
                                 std::move(*decoded), answer);
}

void GtkShell::answer_waiting(std::uint64_t id, const std::string& text) {
    if (auto waiting = waiting_.extract(id)) waiting.mapped().answer(text);
}

void GtkShell::on_destroyed(const std::string& label) {
    listeners_.clear(label);
    if (windows_.remove(label)) quit();
}

void GtkShell::run_on_loop(std::function<void()> task) {
    if (on_loop_thread()) {
        task();
        return;
    }
    queue_->post(std::move(task));
}

bool GtkShell::on_loop_thread() const {
    return std::this_thread::get_id() == loop_thread_;
}

void GtkShell::exit() {
    exit_requested_ = true;
    run_on_loop([this] { quit(); });
}

void GtkShell::quit() {
    g_main_loop_quit(loop_.get());
}

}  // namespace pellora::platform::gtk
