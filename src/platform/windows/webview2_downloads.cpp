#include "platform/windows/webview2_downloads.hpp"

#include <wrl/client.h>

#include "platform/windows/com_callback.hpp"
#include "platform/windows/webview2_downloads_api.hpp"
#include "platform/windows/win32_util.hpp"

namespace pellora::platform::windows {

using namespace webview2;

Result<> refuse_downloads(ICoreWebView2* view) {
    Microsoft::WRL::ComPtr<ICoreWebView2_4> view4;
    if (!view || FAILED(view->QueryInterface(IID_PPV_ARGS(&view4))) || !view4)
        return fail(std::string("the Microsoft Edge WebView2 Runtime is too old: Pellora needs "
                                "version ") +
                    downloads_minimum_runtime +
                    " or newer; update it from "
                    "https://developer.microsoft.com/microsoft-edge/webview2/ and start Pellora "
                    "again");
    EventRegistrationToken token{};
    // The engine holds the handler until the web view closes.
    const HRESULT added = view4->add_DownloadStarting(
        make_callback<ICoreWebView2DownloadStartingEventHandler>(
            [](ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* args) -> HRESULT {
                // Cancel, not Handled: Handled alone would still save the file.
                return args ? args->put_Cancel(TRUE) : E_POINTER;
            })
            .Get(),
        &token);
    if (FAILED(added)) return fail("downloads cannot be refused: " + hresult_text(added));
    return {};
}

}  // namespace pellora::platform::windows
