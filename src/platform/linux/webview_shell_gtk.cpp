#include "platform/linux/webview_shell_gtk.hpp"

#include <algorithm>

#include "platform/linux/gtk_monitors.hpp"

namespace pellora::platform::gtk {

namespace {

Failure no_window(std::string_view label) {
    return fail("no window labelled \"" + std::string(label) + "\"");
}

}  // namespace

GtkShell::GtkShell(const ShellConfig& config, const desktop::ShellHooks& hooks)
    : config_(config), hooks_(hooks), grants_(config.grants) {
    window_events_.on_page_committed = [this](const std::string& label) {
        // The page that listened is gone; its successor registers afresh.
        listeners_.clear(label);
    };
    window_events_.on_page_loaded = [this](const std::string& label) {
        if (hooks_.on_page_loaded) hooks_.on_page_loaded(*this, label);
    };
    window_events_.on_invoke = [this](const std::string& label, std::string_view posted) {
        return on_invoke(label, posted);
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
        configured_.insert(options.label);
    }
    if (hooks_.on_startup) hooks_.on_startup(*this);
    const bool ended_early =
        !configured_.empty() &&
        std::ranges::none_of(configured_, [&](auto& l) { return windows_.contains(l); });
    if (!exit_requested_ && !ended_early) g_main_loop_run(loop_.get());
    queue_->close();
    windows_.clear();
    // Let the toolkit take the windows off the screen before returning.
    for (int i = 0; i < 100 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
    return {};
}

WebviewWindow* GtkShell::find(std::string_view label) {
    const auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : it->second.get();
}

Result<> GtkShell::create_window(const desktop::WindowOptions& options) {
    if (options.label.empty()) return fail("a window needs a label");
    if (options.url.empty()) return fail("a window needs a page address");
    if (windows_.contains(options.label))
        return fail("a window labelled \"" + options.label + "\" exists already");
    windows_.emplace(options.label,
                     std::make_unique<WebviewWindow>(options, config_.grants.origins,
                                                     config_.icon_rgba_32x32, window_events_));
    return {};
}

bool GtkShell::has_window(std::string_view label) {
    return find(label) != nullptr;
}

Result<> GtkShell::destroy_window(std::string_view label) {
    const auto it = windows_.find(label);
    if (it == windows_.end()) return no_window(label);
    const std::string name = it->first;
    windows_.erase(it);  // destroys it without a close request
    on_destroyed(name);
    return {};
}

std::optional<desktop::Size> GtkShell::inner_size_physical(std::string_view label) {
    if (auto* w = find(label)) return w->inner_size_physical();
    return std::nullopt;
}

Result<> GtkShell::set_inner_size_logical(std::string_view label, desktop::Size size) {
    if (auto* w = find(label)) return w->set_inner_size_logical(size);
    return no_window(label);
}

Result<> GtkShell::move_physical(std::string_view label, Point top_left) {
    if (auto* w = find(label)) return w->move_physical(top_left);
    return no_window(label);
}

Result<> GtkShell::show_without_focus(std::string_view label) {
    if (auto* w = find(label)) return w->show_without_focus();
    return no_window(label);
}

Result<> GtkShell::hide(std::string_view label) {
    auto* w = find(label);
    if (!w) return no_window(label);
    w->hide();
    return {};
}

Result<> GtkShell::set_always_on_top(std::string_view label, bool on) {
    auto* w = find(label);
    if (!w) return no_window(label);
    w->set_keep_above(on);
    return {};
}

Result<> GtkShell::set_click_through(std::string_view label, bool on) {
    if (auto* w = find(label)) return w->set_click_through(on);
    return no_window(label);
}

std::optional<Rect> GtkShell::monitor_containing(Point physical) {
    return gtk::monitor_containing(physical);
}

std::optional<Rect> GtkShell::primary_monitor() {
    return gtk::primary_monitor();
}

Result<> GtkShell::evaluate_script(std::string_view label, std::string_view script) {
    auto* w = find(label);
    if (!w) return no_window(label);
    w->evaluate(script, false);
    return {};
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
    for (const auto& [name, window] : windows_) {
        if (label && *label != name) continue;
        if (listeners_.listens(name, event)) window->evaluate(script, true);
    }
}

std::string GtkShell::on_invoke(const std::string& label, std::string_view posted) {
    auto decoded = desktop::bridge::decode_posted_call(posted);
    if (!decoded) return desktop::bridge::reply_text(fail(decoded.error()));
    auto& posted_call = *decoded;
    // Checked before anything runs, shell commands included.
    if (const auto allowed = desktop::bridge::may_call(grants_, label, posted_call.origin);
        !allowed)
        return desktop::bridge::reply_text(fail(allowed.error()));
    const desktop::CommandCall call{std::move(posted_call.command), std::move(posted_call.args),
                                    label, std::move(posted_call.origin)};
    const desktop::bridge::AppInfo info{config_.app_name, config_.app_version};
    if (auto outcome = desktop::bridge::run_platform_command(call, listeners_, info))
        return desktop::bridge::reply_text(*outcome);
    if (!hooks_.dispatch)
        return desktop::bridge::reply_text(fail("command " + call.name + " not found"));
    try {
        return desktop::bridge::reply_text(hooks_.dispatch(*this, call));
    } catch (const std::exception& e) {
        return desktop::bridge::reply_text(fail(e.what()));
    }
}

void GtkShell::on_destroyed(const std::string& label) {
    windows_.erase(label);
    listeners_.clear(label);
    if (!configured_.contains(label)) return;
    const bool any_left = std::ranges::any_of(
        configured_, [&](const std::string& l) { return windows_.contains(l); });
    if (!any_left) quit();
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
