#include "platform/webview_core.hpp"

#include <cstdio>

#include "platform/url_origin.hpp"

namespace pellora::platform {

WebviewCore::WebviewCore(const ShellConfig& config, const desktop::ShellHooks& hooks,
                         std::shared_ptr<LoopPort> loop, std::string_view engine_connect)
    : config_(config),
      hooks_(hooks),
      info_{config.app_name, config.app_version},
      bridge_script_(bridge_page_script(engine_connect)),
      loop_(std::move(loop)) {}

WebviewCore::~WebviewCore() {
    close();
}

void WebviewCore::close() {
    loop_->close();
    bridge_open_.reset();
    waiting_.clear();  // no answer can reach them now
    outboxes_.clear();
    windows_.clear();
}

Result<> WebviewCore::run() {
    for (const auto& options : config_.windows) {
        // First, so that a window whose engine fails at once already ends the shell.
        windows_.configure(options.label);
        if (const auto created = create_window(options); !created)
            return fail("cannot create window \"" + options.label + "\": " + created.error());
    }
    if (hooks_.on_startup) hooks_.on_startup(*this);
    if (!exit_requested_ && !windows_.none_configured_left() && !failure_) run_loop();
    close();
    if (failure_) return fail(*failure_);
    return {};
}

Result<> WebviewCore::create_window(const desktop::WindowOptions& options) {
    if (auto admitted = windows_.admits(options); !admitted) return admitted;
    std::vector<std::string> origins = config_.grants.origins;
    origins.push_back(origin_of_url(options.url));
    std::optional<std::vector<std::string>> calling;
    if (desktop::Grants::window_allowed(options.label)) calling = config_.grants.origins;
    auto made =
        open_window({options, std::move(origins), std::move(calling), bridge_script_, *this});
    if (!made) return fail(made.error());
    windows_.add(options.label, std::move(*made));
    return {};
}

bool WebviewCore::has_window(std::string_view label) {
    return windows_.find(label) != nullptr;
}

Result<> WebviewCore::destroy_window(std::string_view label) {
    if (!windows_.find(label)) return no_window(label);
    window_destroyed(std::string(label));  // destroys it without a close request
    return {};
}

std::optional<desktop::Size> WebviewCore::inner_size_physical(std::string_view label) {
    if (auto* w = windows_.find(label)) return w->inner_size_physical();
    return std::nullopt;
}

Result<desktop::Size> WebviewCore::set_inner_size_logical(std::string_view label,
                                                          desktop::Size size) {
    if (auto* w = windows_.find(label)) return w->set_inner_size_logical(size);
    return no_window(label);
}

Result<> WebviewCore::move_physical(std::string_view label, Point top_left) {
    return windows_.with(label, [&](EngineWindow& w) { return w.move_physical(top_left); });
}

Result<> WebviewCore::show_without_focus(std::string_view label) {
    return windows_.with(label, [](EngineWindow& w) { return w.show_without_focus(); });
}

Result<> WebviewCore::hide(std::string_view label) {
    return windows_.with(label, [](EngineWindow& w) -> Result<> {
        w.hide();
        return {};
    });
}

Result<> WebviewCore::set_always_on_top(std::string_view label, bool on) {
    return windows_.with(label, [&](EngineWindow& w) { return w.set_always_on_top(on); });
}

Result<> WebviewCore::set_click_through(std::string_view label, bool on) {
    return windows_.with(label, [&](EngineWindow& w) { return w.set_click_through(on); });
}

Result<> WebviewCore::evaluate_script(std::string_view label, std::string_view script) {
    return windows_.with(label, [&](EngineWindow& w) { return w.evaluate_script(script); });
}

void WebviewCore::run_on_loop(std::function<void()> task) {
    if (on_loop_thread()) {
        task();
        return;
    }
    loop_->post(std::move(task));
}

bool WebviewCore::on_loop_thread() const {
    return std::this_thread::get_id() == loop_thread_;
}

void WebviewCore::exit() {
    exit_requested_ = true;
    run_on_loop([this] { quit_loop(); });
}

void WebviewCore::page_loaded(const std::string& label) {
    if (hooks_.on_page_loaded) hooks_.on_page_loaded(*this, label);
}

void WebviewCore::engine_failed(const std::string& label, const std::string& error) {
    // A configured window without its page leaves the user nothing: the shell
    // ends with the reason. Any other window is only reported.
    if (windows_.is_configured(label)) {
        failure_ = error;
        quit_loop();
        return;
    }
    std::fprintf(stderr, "window \"%s\": %s\n", label.c_str(), error.c_str());
}

void WebviewCore::window_destroyed(const std::string& label) {
    listeners_.clear(label);
    outboxes_.erase(label);
    if (windows_.remove(label)) quit_loop();
}

}  // namespace pellora::platform
