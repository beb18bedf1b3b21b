// WebkitWindow, its mechanics on X11 through GDK and its ways into the page (the
// web view and the bridge's set-up are in webkit_window.cpp). GDK geometry is
// logical; the shell's callers speak physical pixels, so positions are divided
// by the scale factor.
#include <cmath>
#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

#include "platform/linux/webkit_window.hpp"

namespace pellora::platform::linux {

namespace {

int floor_div(int value, int divisor) {
    return static_cast<int>(std::floor(static_cast<double>(value) / divisor));
}

}  // namespace

desktop::Size WebkitWindow::inner_size_physical() const {
    // For a window never shown yet GTK answers the size it will ask for.
    int width = 0;
    int height = 0;
    gtk_window_get_size(window(), &width, &height);
    const int scale = gtk_widget_get_scale_factor(window_.get());
    return {width * scale, height * scale};
}

// A window GTK calls not resizable takes its content's natural size, which for a
// web view is the page's own layout size: a page filling its window would pin
// it. So a fixed window stays resizable to GTK and is held by equal minimum and
// maximum sizes, which is also what tells the window manager it is fixed.
void WebkitWindow::hold_fixed_size(desktop::Size size) {
    gtk_widget_set_size_request(GTK_WIDGET(view()), size.width, size.height);
    GdkGeometry geometry{};
    geometry.min_width = geometry.max_width = size.width;
    geometry.min_height = geometry.max_height = size.height;
    gtk_window_set_geometry_hints(
        window(), nullptr, &geometry,
        static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
}

Result<desktop::Size> WebkitWindow::set_inner_size_logical(desktop::Size size) {
    if (!options_.resizable) hold_fixed_size(size);
    // The default size counts for a window shown again after hiding.
    gtk_window_set_default_size(window(), size.width, size.height);
    gtk_window_resize(window(), size.width, size.height);
    // The size asked for: the window system takes it in a moment, so reading it
    // back now could still give the old one.
    const int scale = gtk_widget_get_scale_factor(window_.get());
    return desktop::Size{size.width * scale, size.height * scale};
}

Result<> WebkitWindow::move_physical(Point top_left) {
    const int scale = gtk_widget_get_scale_factor(window_.get());
    gtk_window_move(window(), floor_div(top_left.x, scale), floor_div(top_left.y, scale));
    return {};
}

Result<> WebkitWindow::show_without_focus() {
    // Read when the window is mapped, which gtk_widget_show does at once.
    gtk_window_set_focus_on_map(window(), FALSE);
    gtk_widget_show(window_.get());
    apply_input_shape();
    return {};
}

void WebkitWindow::hide() {
    gtk_widget_hide(window_.get());
}

Result<> WebkitWindow::set_always_on_top(bool on) {
    gtk_window_set_keep_above(window(), on);
    GdkWindow* gdk = gtk_widget_get_window(window_.get());
    if (on && gdk && gtk_widget_get_visible(window_.get())) gdk_window_raise(gdk);
    return {};
}

Result<> WebkitWindow::set_click_through(bool on) {
    click_through_ = on;
    gtk_widget_realize(window_.get());
    if (!gtk_widget_get_window(window_.get())) return fail("the window has no native window");
    if (!gdk_display_supports_input_shapes(gtk_widget_get_display(window_.get())))
        return fail("the display does not support input shapes");
    apply_input_shape();
    return {};
}

void WebkitWindow::apply_input_shape() {
    GdkWindow* gdk = gtk_widget_get_window(window_.get());
    if (!gdk) return;
    if (click_through_) {
        // An empty input region: the pointer goes to whatever lies below.
        const RegionPtr empty(cairo_region_create());
        gdk_window_input_shape_combine_region(gdk, empty.get(), 0, 0);
    } else {
        gdk_window_input_shape_combine_region(gdk, nullptr, 0, 0);
    }
    // Reach the server now, so the very next click already follows the new shape.
    gdk_display_flush(gdk_window_get_display(gdk));
}

void WebkitWindow::evaluate(std::string_view script, const char* world,
                            std::function<void()> done) {
    if (!done) {
        webkit_web_view_evaluate_javascript(view(), script.data(),
                                            static_cast<gssize>(script.size()), world, nullptr,
                                            nullptr, nullptr, nullptr);
        return;
    }
    // The engine owns the callback's data until it calls back, which it always does,
    // with an error if the page went away.
    auto* pending = std::make_unique<std::function<void()>>(std::move(done)).release();
    webkit_web_view_evaluate_javascript(
        view(), script.data(), static_cast<gssize>(script.size()), world, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            const std::unique_ptr<std::function<void()>> done_once(
                static_cast<std::function<void()>*>(data));
            GError* error = nullptr;
            if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(
                    WEBKIT_WEB_VIEW(source), result, &error))
                g_object_unref(value);
            if (error) g_error_free(error);
            (*done_once)();
        },
        pending);
}

Result<> WebkitWindow::evaluate_script(std::string_view script) {
    evaluate(script, nullptr, {});
    return {};
}

std::string page_receive_script(std::string_view message_json) {
    // The message travels as a JSON string literal, ASCII only, so no byte of
    // it can end the literal or the script.
    const std::string literal =
        nlohmann::json(message_json).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
    return "__pellora_receive(" + literal + ");";
}

Result<> WebkitWindow::post_to_page(const std::string& message_json, std::function<void()> taken) {
    evaluate(page_receive_script(message_json), shell_world, std::move(taken));
    return {};
}

}  // namespace pellora::platform::linux
