#pragma once
// Downloads on WebView2: the app has none, so every one is cancelled as it
// starts (nothing saved, no dialog).
#include "base/result.hpp"
#include "platform/windows/webview2_api.hpp"

namespace pellora::platform::windows {

// Fails, naming the runtime version needed, when the engine is too old to
// report downloads (it lacks ICoreWebView2_4): a page must not run then.
Result<> refuse_downloads(webview2::ICoreWebView2* view);

}  // namespace pellora::platform::windows
