#include "platform/windows/webview_window_windows.hpp"

#include <string_view>

#include "desktop/url_origin.hpp"
#include "platform/open_url.hpp"
#include "platform/windows/com_callback.hpp"
#include "platform/windows/win32_util.hpp"

namespace pellora::embedded {
extern const std::string_view webview2_bridge_page_js;
}  // namespace pellora::embedded

namespace pellora::platform::windows {

namespace {

using Microsoft::WRL::ComPtr;
using namespace webview2;

// A string the engine hands over (ours to free), as UTF-8; empty on failure.
template <class Getter>
std::string engine_string(Getter get) {
    LPWSTR raw = nullptr;
    const HRESULT result = get(&raw);
    const CoTaskString text(raw);
    if (FAILED(result) || !text) return {};
    return to_utf8(text.get(), InvalidUtf16::replace).value_or(std::string());
}

Result<std::wstring> wide(std::string_view text) {
    auto converted = to_wide(text);
    if (!converted) return fail("text that is not UTF-8 cannot reach the page");
    return std::move(*converted);
}

}  // namespace

WebviewWindow::WebviewWindow(const desktop::WindowOptions& options,
                             const std::vector<std::string>& origins, HICON icon,
                             ICoreWebView2Environment* environment, const WebviewEvents& events)
    : options_(options),
      origins_(origins),
      events_(events),
      window_(options, icon,
              {[this] { fit_to_window(); },
               [this] {
                   if (controller_) controller_->NotifyParentWindowPositionChanged();
               },
               [this] {
                   // Keys typed into the window go to its page.
                   if (controller_) controller_->MoveFocus(move_focus_programmatic);
               },
               [this] {
                   // Copies: the callback destroys this window and its members.
                   const std::string label = options_.label;
                   const auto destroyed = events_.on_destroyed;
                   if (destroyed) destroyed(label);
               }}) {
    origins_.push_back(desktop::origin_of_url(options.url));
    if (!window_ || !environment) return;
    std::weak_ptr<WebviewWindow*> alive = self_;
    const auto created = make_callback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
        [alive, label = options.label, failed = events.on_engine_failed](
            HRESULT error, ICoreWebView2Controller* controller) -> HRESULT {
            const auto self = alive.lock();
            if (FAILED(error) || !controller) {
                if (self && failed)
                    failed(label, "the web view could not be made: " + hresult_text(error));
                return S_OK;
            }
            if (self)
                (*self)->on_controller(controller);
            else
                controller->Close();  // its window is gone already
            return S_OK;
        });
    if (const HRESULT started =
            environment->CreateCoreWebView2Controller(window_.handle(), created.Get());
        FAILED(started) && events.on_engine_failed)
        events.on_engine_failed(options.label,
                                "the web view could not be made: " + hresult_text(started));
}

WebviewWindow::~WebviewWindow() {
    *self_ = nullptr;
    // Synchronous: the engine lets go of every handler of this window here.
    if (controller_) controller_->Close();
}

void WebviewWindow::on_controller(ComPtr<ICoreWebView2Controller> controller) {
    controller_ = std::move(controller);
    if (FAILED(controller_->get_CoreWebView2(&view_)) || !view_) {
        view_.Reset();
        if (events_.on_engine_failed)
            events_.on_engine_failed(options_.label, "the web view has no page");
        return;
    }
    configure_view();
}

void WebviewWindow::configure_view() {
    ComPtr<ICoreWebView2Settings> settings;
    if (SUCCEEDED(view_->get_Settings(&settings)) && settings) {
        settings->put_AreDevToolsEnabled(FALSE);
        settings->put_AreHostObjectsAllowed(FALSE);
        settings->put_IsWebMessageEnabled(TRUE);
    }
    if (options_.transparent) {
        ComPtr<ICoreWebView2Controller2> controller2;
        if (SUCCEEDED(controller_.As(&controller2)))
            controller2->put_DefaultBackgroundColor(Color{0, 0, 0, 0});
    }

    std::weak_ptr<WebviewWindow*> alive = self_;
    EventRegistrationToken token{};
    // The engine drops these handlers when the controller closes.
    view_->add_NavigationStarting(
        make_callback<ICoreWebView2NavigationStartingEventHandler>(
            [alive](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) -> HRESULT {
                const auto self = alive.lock();
                if (!self || !*self) return S_OK;
                const std::string uri =
                    engine_string([&](LPWSTR* out) { return args->get_Uri(out); });
                if (!desktop::url_in_origins(uri, (*self)->origins_)) args->put_Cancel(TRUE);
                return S_OK;
            })
            .Get(),
        &token);
    view_->add_NavigationCompleted(
        make_callback<ICoreWebView2NavigationCompletedEventHandler>(
            [alive](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*) -> HRESULT {
                const auto self = alive.lock();
                // Also after a refused navigation, which leaves the old page in place.
                if (self && *self && (*self)->events_.on_page_loaded)
                    (*self)->events_.on_page_loaded((*self)->label());
                return S_OK;
            })
            .Get(),
        &token);
    view_->add_WebMessageReceived(
        make_callback<ICoreWebView2WebMessageReceivedEventHandler>(
            [alive](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) -> HRESULT {
                const auto self = alive.lock();
                if (!self || !*self || !(*self)->events_.on_message) return S_OK;
                WebviewWindow& window = **self;
                const std::string source =
                    engine_string([&](LPWSTR* out) { return args->get_Source(out); });
                const std::string message =
                    engine_string([&](LPWSTR* out) { return args->get_WebMessageAsJson(out); });
                window.events_.on_message(window.label(), source, message,
                                          [alive](const std::string& reply) {
                                              if (const auto later = alive.lock(); later && *later)
                                                  (void)(*later)->post_json(reply);
                                          });
                return S_OK;
            })
            .Get(),
        &token);
    view_->add_NewWindowRequested(
        make_callback<ICoreWebView2NewWindowRequestedEventHandler>(
            [](ICoreWebView2* sender, ICoreWebView2NewWindowRequestedEventArgs* args) -> HRESULT {
                // Pages never get windows of their own; a link to another site the
                // user asked for opens in the browser instead.
                args->put_Handled(TRUE);
                BOOL user_initiated = FALSE;
                args->get_IsUserInitiated(&user_initiated);
                const std::string uri =
                    engine_string([&](LPWSTR* out) { return args->get_Uri(out); });
                const std::string page =
                    engine_string([&](LPWSTR* out) { return sender->get_Source(out); });
                const std::string origin = desktop::origin_of_url(uri);
                if (user_initiated && origin != "null" && origin != desktop::origin_of_url(page))
                    open_in_browser(uri);
                return S_OK;
            })
            .Get(),
        &token);

    const auto script = wide(embedded::webview2_bridge_page_js);
    // The page is loaded only once the bridge is in place for its first document.
    view_->AddScriptToExecuteOnDocumentCreated(
        script ? script->c_str() : L"",
        make_callback<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
            [alive](HRESULT error, LPCWSTR) -> HRESULT {
                const auto self = alive.lock();
                if (!self || !*self) return S_OK;
                WebviewWindow& window = **self;
                if (FAILED(error)) {
                    if (window.events_.on_engine_failed)
                        window.events_.on_engine_failed(
                            window.label(),
                            "the page bridge could not be added: " + hresult_text(error));
                    return S_OK;
                }
                if (const auto url = wide(window.options_.url))
                    window.view_->Navigate(url->c_str());
                return S_OK;
            })
            .Get());
    fit_to_window();
    controller_->put_IsVisible(TRUE);
}

void WebviewWindow::fit_to_window() {
    if (controller_) controller_->put_Bounds(window_.client_rect());
}

Result<> WebviewWindow::evaluate(std::string_view script) {
    if (!view_) return fail("the window has no page yet");
    auto text = wide(script);
    if (!text) return fail(text.error());
    const HRESULT result = view_->ExecuteScript(
        text->c_str(),
        make_callback<ICoreWebView2ExecuteScriptCompletedHandler>([](HRESULT, LPCWSTR) -> HRESULT {
            return S_OK;
        }).Get());
    if (FAILED(result)) return fail("running a script in the page: " + hresult_text(result));
    return {};
}

Result<> WebviewWindow::post_json(const std::string& json) {
    if (!view_) return fail("the window has no page yet");
    auto text = wide(json);
    if (!text) return fail(text.error());
    const HRESULT result = view_->PostWebMessageAsJson(text->c_str());
    if (FAILED(result)) return fail("posting to the page: " + hresult_text(result));
    return {};
}

}  // namespace pellora::platform::windows
