#include "platform/linux/webkit_window.hpp"

#include <memory>
#include <string_view>

#include <libsoup/soup.h>

#include <nlohmann/json.hpp>

#include "platform/linux/webkit_script_reply.hpp"
#include "webview/bridge_limits.hpp"

namespace pellora::embedded {
extern const std::string_view webkit_bridge_world_js;
}  // namespace pellora::embedded

namespace pellora::platform::linux {

namespace {

constexpr const char* channel_name = "pellora";

void add_script(WebKitUserContentManager* content, std::string_view source, const char* world) {
    const std::string text(source);
    // Every frame gets the bridge; whether a frame may call is decided natively by its origin.
    const auto frames = WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES;
    const auto time = WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START;
    WebKitUserScript* script =
        world
            ? webkit_user_script_new_for_world(text.c_str(), frames, time, world, nullptr, nullptr)
            : webkit_user_script_new(text.c_str(), frames, time, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}

std::string bridge_world_script(const std::optional<std::vector<std::string>>& calling_origins) {
    const nlohmann::json allowed =
        calling_origins ? nlohmann::json(*calling_origins) : nlohmann::json(nullptr);
    std::string script(embedded::webkit_bridge_world_js);
    script.append("(")
        .append(allowed.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace))
        .append(", ")
        .append(webview::bridge_limits_json())
        .append(");\n");
    return script;
}

GObjectPtr<WebKitUserContentManager> make_bridge_content(const webview::WindowSetup& setup) {
    auto content = adopt(webkit_user_content_manager_new());
    add_script(content.get(), bridge_world_script(setup.calling_origins), shell_world);
    add_script(content.get(), setup.bridge_script, nullptr);
    webkit_user_content_manager_register_script_message_handler_with_reply(
        content.get(), channel_name, shell_world);
    return content;
}

// A string property of a JavaScript object, if it has one.
std::optional<std::string> string_property(JSCValue* object, const char* name) {
    if (!jsc_value_is_object(object)) return std::nullopt;
    const auto value = adopt(jsc_value_object_get_property(object, name));
    if (!value || !jsc_value_is_string(value.get())) return std::nullopt;
    return std::string(GCharPtr(jsc_value_to_string(value.get())).get());
}

void set_icon(GtkWindow* window, std::span<const std::uint8_t> rgba) {
    constexpr int side = 32;
    if (rgba.size() != side * side * 4) return;
    GBytes* bytes = g_bytes_new(rgba.data(), rgba.size());
    auto pixbuf =
        adopt(gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, side, side, side * 4));
    g_bytes_unref(bytes);
    gtk_window_set_icon(window, pixbuf.get());
}

bool would_download(WebKitResponsePolicyDecision* decision) {
    if (!webkit_response_policy_decision_is_mime_type_supported(decision)) return true;
    WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
    SoupMessageHeaders* headers =
        response ? webkit_uri_response_get_http_headers(response) : nullptr;
    char* disposition = nullptr;
    if (!headers || !soup_message_headers_get_content_disposition(headers, &disposition, nullptr))
        return false;
    const GCharPtr owned(disposition);
    return g_ascii_strcasecmp(disposition, "attachment") == 0;
}

// Downloads started any other way (a link's download attribute) end at once.
void refuse_downloads(WebKitWebContext* context) {
    static const bool connected = [context] {
        g_signal_connect(context, "download-started",
                         G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, gpointer) {
                             webkit_download_cancel(download);
                         }),
                         nullptr);
        return true;
    }();
    (void)connected;
}

}  // namespace

WebkitWindow::WebkitWindow(const webview::WindowSetup& setup,
                           std::span<const std::uint8_t> icon_rgba_32x32)
    : options_(setup.options), events_(setup.events), content_(make_bridge_content(setup)) {
    const desktop::WindowOptions& options = options_;
    view_ = adopt(WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content_.get(), nullptr)));
    refuse_downloads(webkit_web_view_get_context(view()));
    window_ = share(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    GtkWindow* win = window();

    gtk_window_set_title(win, options.title.c_str());
    gtk_window_set_default_size(win, options.width, options.height);
    if (!options.resizable) hold_fixed_size({options.width, options.height});
    gtk_window_set_decorated(win, options.decorations);
    gtk_window_set_deletable(win, options.closable);
    gtk_window_set_keep_above(win, options.always_on_top);
    gtk_window_set_skip_taskbar_hint(win, options.skip_taskbar);
    gtk_window_set_skip_pager_hint(win, options.skip_taskbar);
    gtk_window_set_focus_on_map(win, options.focused && options.focusable);
    gtk_window_set_accept_focus(win, options.focusable);
    if (!options.focusable) {
        gtk_window_set_type_hint(win, GDK_WINDOW_TYPE_HINT_UTILITY);
        gtk_widget_set_can_focus(GTK_WIDGET(view()), FALSE);
    }
    if (options.position) gtk_window_move(win, options.position->x, options.position->y);
    set_icon(win, icon_rgba_32x32);
    if (options.transparent) {
        if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window_.get())))
            gtk_widget_set_visual(window_.get(), rgba);
        gtk_widget_set_app_paintable(window_.get(), TRUE);
        const GdkRGBA clear{0, 0, 0, 0};
        webkit_web_view_set_background_color(view(), &clear);
    }
    gtk_container_add(GTK_CONTAINER(win), GTK_WIDGET(view()));
    gtk_widget_show(GTK_WIDGET(view()));

    g_signal_connect(view(), "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(view(), "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view(), "create", G_CALLBACK(on_create), this);
    if (!options.context_menu)
        g_signal_connect(view(), "context-menu",
                         G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                        WebKitHitTestResult*, gpointer) -> gboolean {
                             return TRUE;  // handled: no menu
                         }),
                         this);
    g_signal_connect(content_.get(), "script-message-with-reply-received::pellora",
                     G_CALLBACK(on_message), this);
    g_signal_connect(window_.get(), "destroy", G_CALLBACK(on_destroy), this);
    g_signal_connect(window_.get(), "delete-event", G_CALLBACK(on_delete), this);
    g_signal_connect(window_.get(), "realize", G_CALLBACK(on_realize), this);
    gtk_widget_realize(window_.get());

    webkit_web_view_load_uri(view(), options.url.c_str());
    if (options.visible) gtk_widget_show(window_.get());
}

WebkitWindow::~WebkitWindow() {
    g_signal_handlers_disconnect_by_data(view(), this);
    g_signal_handlers_disconnect_by_data(content_.get(), this);
    g_signal_handlers_disconnect_by_data(window_.get(), this);
    if (!destroyed_) gtk_widget_destroy(window_.get());
}

void WebkitWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    auto* w = static_cast<WebkitWindow*>(self);
    // Also after a refused navigation, which leaves the old page in place.
    if (event == WEBKIT_LOAD_FINISHED) w->events_.page_loaded(std::string(w->label()));
}

void WebkitWindow::new_window_requested(WebKitNavigationAction* action) {
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    const char* page = webkit_web_view_get_uri(view());
    events_.new_window_requested(label(), uri ? uri : "", page ? page : "",
                                 webkit_navigation_action_is_user_gesture(action));
}

// A link's new window comes here first (and goes no further once ignored);
// window.open comes straight to "create".
GtkWidget* WebkitWindow::on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer self) {
    static_cast<WebkitWindow*>(self)->new_window_requested(action);
    return nullptr;
}

gboolean WebkitWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                        WebKitPolicyDecisionType type, gpointer self) {
    auto* w = static_cast<WebkitWindow*>(self);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        w->new_window_requested(webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision)));
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    // Checked at the response, the one stage that tells the main frame apart
    // (and sees where redirects ended).
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        // The app has no downloads: what a frame would save instead of show is refused.
        if (would_download(response)) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        const char* uri =
            webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
        if (webkit_response_policy_decision_is_main_frame_main_resource(response) &&
            !w->events_.may_navigate(w->label(), uri ? uri : "")) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
    }
    return FALSE;
}

gboolean WebkitWindow::on_message(WebKitUserContentManager*, JSCValue* value,
                                  WebKitScriptMessageReply* reply, gpointer self) {
    auto* w = static_cast<WebkitWindow*>(self);
    // {origin, message} from the shell's script world; nothing else is answered.
    const auto origin = string_property(value, "origin");
    const auto message = string_property(value, "message");
    if (!origin || !message) return FALSE;
    // Kept past this handler: a command may answer later.
    auto answer = std::make_shared<ScriptReply>(reply, jsc_value_get_context(value));
    w->events_.page_message(std::string(w->label()), *origin, *message,
                            [answer](const std::string& text) { answer->answer(text); });
    return TRUE;
}

void WebkitWindow::on_destroy(GtkWidget*, gpointer self) {
    auto* w = static_cast<WebkitWindow*>(self);
    w->destroyed_ = true;
    w->events_.window_destroyed(std::string(w->label()));
}

gboolean WebkitWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
    return static_cast<WebkitWindow*>(self)->options_.closable ? FALSE : TRUE;
}

void WebkitWindow::on_realize(GtkWidget* widget, gpointer self) {
    const auto& o = static_cast<WebkitWindow*>(self)->options_;
    if (o.resizable && o.minimizable && o.maximizable && o.closable) return;
    // With GDK_FUNC_ALL set, the listed functions are the ones taken away.
    int functions = GDK_FUNC_ALL;
    if (!o.resizable) functions |= GDK_FUNC_RESIZE;
    if (!o.minimizable) functions |= GDK_FUNC_MINIMIZE;
    if (!o.maximizable) functions |= GDK_FUNC_MAXIMIZE;
    if (!o.closable) functions |= GDK_FUNC_CLOSE;
    gdk_window_set_functions(gtk_widget_get_window(widget), static_cast<GdkWMFunction>(functions));
}

}  // namespace pellora::platform::linux
