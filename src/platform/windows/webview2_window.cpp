#include "platform/windows/webview2_window.hpp"

#include <string_view>

#include "platform/windows/com_callback.hpp"
#include "platform/windows/webview2_downloads.hpp"
#include "platform/windows/win32_util.hpp"
#include "webview/url_origin.hpp"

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

Webview2Window::Webview2Window(const webview::WindowSetup& setup, HICON icon,
                               ICoreWebView2Environment* environment)
    : options_(setup.options),
      bridge_script_(setup.bridge_script),
      events_(setup.events),
      window_(options_, icon,
              {[this] { fit_to_window(); },
               [this] {
                   if (controller_) controller_->NotifyParentWindowPositionChanged();
               },
               [this] {
                   // Keys typed into the window go to its page.
                   if (controller_) controller_->MoveFocus(move_focus_programmatic);
               },
               [this] {
                   // A copy: the call destroys this window and its members.
                   events_.window_destroyed(std::string(options_.label));
               }}) {
    if (!window_ || !environment) return;
    std::weak_ptr<Webview2Window*> alive = self_;
    const auto created = make_callback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
        [alive](HRESULT error, ICoreWebView2Controller* controller) -> HRESULT {
            const auto self = alive.lock();
            if (!self || !*self) {
                if (controller) controller->Close();  // its window is gone already
                return S_OK;
            }
            Webview2Window& window = **self;
            if (FAILED(error) || !controller)
                window.events_.engine_failed(
                    window.label(), "the web view could not be made: " + hresult_text(error));
            else
                window.on_controller(controller);
            return S_OK;
        });
    if (const HRESULT started =
            environment->CreateCoreWebView2Controller(window_.handle(), created.Get());
        FAILED(started))
        events_.engine_failed(options_.label,
                              "the web view could not be made: " + hresult_text(started));
}

Webview2Window::~Webview2Window() {
    *self_ = nullptr;
    // Synchronous: the engine lets go of every handler of this window here.
    if (controller_) controller_->Close();
}

void Webview2Window::on_controller(ComPtr<ICoreWebView2Controller> controller) {
    controller_ = std::move(controller);
    if (FAILED(controller_->get_CoreWebView2(&view_)) || !view_) {
        view_.Reset();
        events_.engine_failed(options_.label, "the web view has no page");
        return;
    }
    configure_view();
}

void Webview2Window::configure_view() {
    // Without the download refusal there is no page: its engine is too old.
    if (const auto refused = refuse_downloads(view_.Get()); !refused) {
        events_.engine_failed(options_.label, refused.error());
        return;
    }
    ComPtr<ICoreWebView2Settings> settings;
    if (SUCCEEDED(view_->get_Settings(&settings)) && settings) {
        settings->put_AreDevToolsEnabled(FALSE);
        settings->put_AreHostObjectsAllowed(FALSE);
        settings->put_IsWebMessageEnabled(TRUE);
        // The menu's own "Save as" and screenshot saving pass no download event.
        settings->put_AreDefaultContextMenusEnabled(options_.context_menu ? TRUE : FALSE);
    }
    if (options_.transparent) {
        ComPtr<ICoreWebView2Controller2> controller2;
        if (SUCCEEDED(controller_.As(&controller2)))
            controller2->put_DefaultBackgroundColor(Color{0, 0, 0, 0});
    }

    std::weak_ptr<Webview2Window*> alive = self_;
    EventRegistrationToken token{};
    // The engine drops these handlers when the controller closes.
    view_->add_NavigationStarting(
        make_callback<ICoreWebView2NavigationStartingEventHandler>(
            [alive](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) -> HRESULT {
                const auto self = alive.lock();
                if (!self || !*self) return S_OK;
                const std::string uri =
                    engine_string([&](LPWSTR* out) { return args->get_Uri(out); });
                if (!(*self)->events_.may_navigate((*self)->label(), uri)) args->put_Cancel(TRUE);
                return S_OK;
            })
            .Get(),
        &token);
    view_->add_NavigationCompleted(
        make_callback<ICoreWebView2NavigationCompletedEventHandler>(
            [alive](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*) -> HRESULT {
                const auto self = alive.lock();
                // Also after a refused navigation, which leaves the old page in place.
                if (self && *self) (*self)->events_.page_loaded((*self)->label());
                return S_OK;
            })
            .Get(),
        &token);
    view_->add_WebMessageReceived(
        make_callback<ICoreWebView2WebMessageReceivedEventHandler>(
            [alive](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) -> HRESULT {
                const auto self = alive.lock();
                if (!self || !*self) return S_OK;
                Webview2Window& window = **self;
                // The engine names the posting document by its address.
                const std::string source =
                    engine_string([&](LPWSTR* out) { return args->get_Source(out); });
                const std::string message =
                    engine_string([&](LPWSTR* out) { return args->get_WebMessageAsJson(out); });
                window.events_.page_message(window.label(), webview::origin_of_url(source), message,
                                            [alive](const std::string& reply) {
                                                if (const auto later = alive.lock();
                                                    later && *later)
                                                    (void)(*later)->post_to_page(reply, {});
                                            });
                return S_OK;
            })
            .Get(),
        &token);
    view_->add_NewWindowRequested(
        make_callback<ICoreWebView2NewWindowRequestedEventHandler>(
            [alive](ICoreWebView2* sender,
                    ICoreWebView2NewWindowRequestedEventArgs* args) -> HRESULT {
                // Handled: the engine makes no window, whatever the shell decides.
                args->put_Handled(TRUE);
                const auto self = alive.lock();
                if (!self || !*self) return S_OK;
                BOOL user_initiated = FALSE;
                args->get_IsUserInitiated(&user_initiated);
                const std::string uri =
                    engine_string([&](LPWSTR* out) { return args->get_Uri(out); });
                const std::string page =
                    engine_string([&](LPWSTR* out) { return sender->get_Source(out); });
                (*self)->events_.new_window_requested((*self)->label(), uri, page,
                                                      user_initiated != FALSE);
                return S_OK;
            })
            .Get(),
        &token);

    const auto script = wide(bridge_script_);
    // The page is loaded only once the bridge is in place for its first document.
    view_->AddScriptToExecuteOnDocumentCreated(
        script ? script->c_str() : L"",
        make_callback<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
            [alive](HRESULT error, LPCWSTR) -> HRESULT {
                const auto self = alive.lock();
                if (!self || !*self) return S_OK;
                Webview2Window& window = **self;
                if (FAILED(error)) {
                    window.events_.engine_failed(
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

void Webview2Window::fit_to_window() {
    if (controller_) controller_->put_Bounds(window_.client_rect());
}

Result<> Webview2Window::evaluate_script(std::string_view script) {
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

Result<> Webview2Window::post_to_page(const std::string& json, std::function<void()> taken) {
    if (!view_) return fail("the window has no page yet");
    auto text = wide(json);
    if (!text) return fail(text.error());
    const HRESULT result = view_->PostWebMessageAsJson(text->c_str());
    if (FAILED(result)) return fail("posting to the page: " + hresult_text(result));
    if (!taken) return {};
    // The engine tells nothing of a web message's delivery; a script run after it
    // comes back once the page's renderer has got that far.
    const HRESULT marked = view_->ExecuteScript(
        L"0",
        make_callback<ICoreWebView2ExecuteScriptCompletedHandler>([taken = std::move(taken)](
                                                                      HRESULT, LPCWSTR) -> HRESULT {
            taken();
            return S_OK;
        }).Get());
    if (FAILED(marked)) return fail("running a script in the page: " + hresult_text(marked));
    return {};
}

}  // namespace pellora::platform::windows
