#include "platform/windows/webview_shell_win32.hpp"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "desktop/url_origin.hpp"
#include "desktop/web_messages.hpp"
#include "platform/windows/win32_util.hpp"

namespace pellora::platform::windows {

namespace {

std::optional<Rect> monitor_rect(HMONITOR monitor) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!monitor || !GetMonitorInfoW(monitor, &info)) return std::nullopt;
    const RECT& r = info.rcMonitor;
    return Rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
}

struct ObjectDeleter {
    void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
using BitmapHandle = std::unique_ptr<std::remove_pointer_t<HBITMAP>, ObjectDeleter>;

}  // namespace

IconHandle icon_from_rgba(std::span<const std::uint8_t> rgba) {
    constexpr int side = 32;
    if (rgba.size() != side * side * 4) return nullptr;
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof(header);
    header.bV5Width = side;
    header.bV5Height = -side;  // top-down, as the bytes are
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    const HDC screen = GetDC(nullptr);
    BitmapHandle color(CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header),
                                        DIB_RGB_COLORS, &bits, nullptr, 0));
    ReleaseDC(nullptr, screen);
    if (!color || !bits) return nullptr;
    auto* pixels = static_cast<std::uint8_t*>(bits);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        pixels[i] = rgba[i + 2];  // B, G, R, A
        pixels[i + 1] = rgba[i + 1];
        pixels[i + 2] = rgba[i];
        pixels[i + 3] = rgba[i + 3];
    }
    BitmapHandle mask(CreateBitmap(side, side, 1, 1, nullptr));
    if (!mask) return nullptr;
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = static_cast<HBITMAP>(color.get());
    info.hbmMask = static_cast<HBITMAP>(mask.get());
    return IconHandle(CreateIconIndirect(&info));
}

Win32Shell::Win32Shell(const ShellConfig& config, const desktop::ShellHooks& hooks,
                       Microsoft::WRL::ComPtr<webview2::ICoreWebView2Environment> environment)
    : config_(config),
      hooks_(hooks),
      grants_(config.grants),
      environment_(std::move(environment)),
      icon_(icon_from_rgba(config.icon_rgba_32x32)) {
    window_events_.on_message = [this](const std::string& label, const std::string& source,
                                       const std::string& message,
                                       std::function<void(const std::string&)> post_reply) {
        on_message(label, source, message, std::move(post_reply));
    };
    window_events_.on_page_loaded = [this](const std::string& label) {
        if (hooks_.on_page_loaded) hooks_.on_page_loaded(*this, label);
    };
    window_events_.on_engine_failed = [this](const std::string& label, const std::string& error) {
        on_engine_failed(label, error);
    };
    window_events_.on_destroyed = [this](const std::string& label) { on_destroyed(label); };
}

Win32Shell::~Win32Shell() {
    loop_.close();
    windows_.clear();
}

Result<> Win32Shell::run() {
    for (const auto& options : config_.windows) {
        // First, so that a web view that fails at once already ends the shell.
        windows_.configure(options.label);
        if (const auto created = create_window(options); !created)
            return fail("cannot create window \"" + options.label + "\": " + created.error());
    }
    if (hooks_.on_startup) hooks_.on_startup(*this);
    if (!exit_requested_ && !windows_.none_configured_left() && !failure_) loop_.run();
    loop_.close();
    windows_.clear();
    if (failure_) return fail(*failure_);
    return {};
}

ShellWindow* Win32Shell::native_window(std::string_view label) {
    auto* w = windows_.find(label);
    return w ? &w->window() : nullptr;
}

Result<> Win32Shell::create_window(const desktop::WindowOptions& options) {
    if (auto admitted = windows_.admits(options); !admitted) return admitted;
    auto window = std::make_unique<WebviewWindow>(options, config_.grants.origins, icon_.get(),
                                                  environment_.Get(), window_events_);
    if (!window->window())
        return fail("the window system refused the window: " + error_text(GetLastError()));
    windows_.add(options.label, std::move(window));
    return {};
}

bool Win32Shell::has_window(std::string_view label) {
    return windows_.find(label) != nullptr;
}

Result<> Win32Shell::destroy_window(std::string_view label) {
    if (!windows_.find(label)) return no_window(label);
    on_destroyed(std::string(label));  // destroys it without a close request
    return {};
}

std::optional<desktop::Size> Win32Shell::inner_size_physical(std::string_view label) {
    if (auto* w = windows_.find(label)) return w->window().inner_size_physical();
    return std::nullopt;
}

Result<> Win32Shell::set_inner_size_logical(std::string_view label, desktop::Size size) {
    return windows_.with(label,
                         [&](WebviewWindow& w) { return w.window().set_inner_size_logical(size); });
}

Result<> Win32Shell::move_physical(std::string_view label, Point top_left) {
    return windows_.with(label,
                         [&](WebviewWindow& w) { return w.window().move_physical(top_left); });
}

Result<> Win32Shell::show_without_focus(std::string_view label) {
    return windows_.with(label, [](WebviewWindow& w) { return w.window().show_without_focus(); });
}

Result<> Win32Shell::hide(std::string_view label) {
    return windows_.with(label, [](WebviewWindow& w) -> Result<> {
        w.window().hide();
        return {};
    });
}

Result<> Win32Shell::set_always_on_top(std::string_view label, bool on) {
    return windows_.with(label, [&](WebviewWindow& w) { return w.window().set_always_on_top(on); });
}

Result<> Win32Shell::set_click_through(std::string_view label, bool on) {
    return windows_.with(label, [&](WebviewWindow& w) { return w.window().set_click_through(on); });
}

std::optional<Rect> Win32Shell::monitor_containing(Point physical) {
    return monitor_rect(MonitorFromPoint(POINT{physical.x, physical.y}, MONITOR_DEFAULTTONULL));
}

std::optional<Rect> Win32Shell::primary_monitor() {
    return monitor_rect(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
}

Result<> Win32Shell::evaluate_script(std::string_view label, std::string_view script) {
    return windows_.with(label, [&](WebviewWindow& w) { return w.evaluate(script); });
}

Result<> Win32Shell::emit_all(std::string_view event, const std::string& payload_json) {
    return emit(std::nullopt, event, payload_json);
}

Result<> Win32Shell::emit_to(std::string_view label, std::string_view event,
                             const std::string& payload_json) {
    return emit(std::string(label), event, payload_json);
}

Result<> Win32Shell::emit(std::optional<std::string> label, std::string_view event,
                          const std::string& payload_json) {
    if (!desktop::bridge::valid_event_name(event))
        return fail("invalid event name \"" + std::string(event) + "\"");
    auto message = desktop::bridge::event_message(event, payload_json);
    if (!message) return fail("the payload of " + std::string(event) + " is not JSON");
    auto task = [this, label = std::move(label), event = std::string(event),
                 message = std::move(*message)] {
        windows_.for_each([&](const std::string& name, WebviewWindow& window) {
            if ((!label || *label == name) && listeners_.listens(name, event))
                (void)window.post_json(message);
        });
    };
    if (on_loop_thread()) {
        task();
    } else if (!loop_.post(std::move(task))) {
        return fail("the shell has ended");
    }
    return {};
}

void Win32Shell::on_message(const std::string& label, const std::string& source_uri,
                            const std::string& message_json,
                            std::function<void(const std::string& reply)> post_reply) {
    auto message = desktop::bridge::decode_page_message(message_json);
    if (!message) return;  // nothing to answer: no call id
    if (message->kind == desktop::bridge::PageMessage::Kind::document_started) {
        // The page that listened is gone; its successor registers afresh.
        listeners_.clear(label);
        return;
    }
    // The caller's origin is the engine's word for the posting document.
    desktop::bridge::PostedCall call{desktop::origin_of_url(source_uri),
                                     std::move(message->command), std::move(message->args)};
    const desktop::bridge::AppInfo info{config_.app_name, config_.app_version};
    // On the loop thread an answer goes out at once, ahead of any event emitted
    // after it; from other threads it is posted to the loop. A closed loop means
    // the shell has ended: nothing is answered then. (A late answer for a page
    // that has gone meets a new document whose call ids never match it.)
    desktop::Reply reply(
        [id = message->id, post_reply = std::move(post_reply), post = loop_.poster(),
         loop_thread = std::this_thread::get_id()](desktop::CommandOutcome outcome) {
            auto text = desktop::bridge::reply_message(id, outcome);
            if (std::this_thread::get_id() != loop_thread)
                post([post_reply, text = std::move(text)] { post_reply(text); });
            else if (!post.closed())
                post_reply(text);
        });
    desktop::bridge::answer_call(*this, hooks_, grants_, listeners_, info, label, std::move(call),
                                 reply);
}

void Win32Shell::on_destroyed(const std::string& label) {
    listeners_.clear(label);
    if (windows_.remove(label)) loop_.quit();
}

void Win32Shell::on_engine_failed(const std::string& label, const std::string& error) {
    // A configured window without its page leaves the user nothing: the shell
    // ends with the reason. Any other window is only reported.
    if (windows_.is_configured(label)) {
        failure_ = error;
        loop_.quit();
        return;
    }
    std::fprintf(stderr, "window \"%s\": %s\n", label.c_str(), error.c_str());
}

void Win32Shell::run_on_loop(std::function<void()> task) {
    if (on_loop_thread()) {
        task();
        return;
    }
    loop_.post(std::move(task));
}

bool Win32Shell::on_loop_thread() const {
    return loop_.on_loop_thread();
}

void Win32Shell::exit() {
    exit_requested_ = true;
    run_on_loop([this] { loop_.quit(); });
}

}  // namespace pellora::platform::windows
