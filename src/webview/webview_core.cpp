#include "webview/webview_core.hpp"

#include <cstdio>

#include "webview/new_window.hpp"
#include "webview/url_origin.hpp"

namespace pellora::webview {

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
    navigable_.clear();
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

Result<> WebviewCore::run_for_good(std::unique_ptr<WebviewCore> shell) {
    // Workers on threads of their own (helper output, language data, the update
    // check) may still reach the shell while the process ends. Once run() is
    // over it holds no windows, states or tasks and refuses new ones, so it is
    // deliberately never destroyed: a late call meets a closed shell, not freed memory.
    auto result = shell->run();
    (void)shell.release();
    return result;
}

Result<> WebviewCore::create_window(const desktop::WindowOptions& options) {
    if (auto admitted = windows_.admits(options); !admitted) return admitted;
    std::vector<std::string> origins = config_.grants.origins;
    origins.push_back(origin_of_url(options.url));
    std::optional<std::vector<std::string>> calling;
    if (desktop::Grants::window_allowed(options.label)) calling = config_.grants.origins;
    // In place first: the engine may ask about its first navigation at once.
    navigable_.insert_or_assign(options.label, std::move(origins));
    auto made = open_window({options, std::move(calling), bridge_script_, *this});
    if (!made) {
        navigable_.erase(options.label);
        return fail(made.error());
    }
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
    auto* w = windows_.find(label);
    if (!w) return no_window(label);
    if (size.width <= 0 || size.height <= 0) return fail("window size must be positive");
    return w->set_inner_size_logical(size);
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

bool WebviewCore::may_navigate(const std::string& label, std::string_view url) {
    const auto origins = navigable_.find(label);
    return origins != navigable_.end() && url_in_origins(url, origins->second);
}

void WebviewCore::new_window_requested(const std::string&, std::string_view url,
                                       std::string_view page_url, bool user_initiated) {
    if (new_window_decision(url, page_url, user_initiated) == NewWindow::open_in_browser &&
        config_.open_in_browser)
        config_.open_in_browser(std::string(url));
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
    navigable_.erase(label);
    if (windows_.remove(label)) quit_loop();
}

}  // namespace pellora::webview
