// The stand-in for the WebView2 runtime's engine DLL (EmbeddedBrowserWebView.dll),
// which cannot run under Wine; copied as WebView2Loader.dll it stands in for the
// SDK's loader DLL too. It answers as the environment variable
// PELLORA_STAND_IN_ENGINE says at the time of the call (see `modes`), answers
// "later" from the calling thread's message loop as the runtime does, and tells
// the tests what it was given (StandInLastCall) and how many answers it still
// owes (StandInPending).
#include <windows.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <string>

#include <wrl/client.h>

#include "platform/windows/webview2_api.hpp"

namespace {

namespace webview2 = pellora::platform::windows::webview2;
using Handler = webview2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler;

// Static, so never deleted: the counts are kept only to be a well-behaved object.
class StandInEnvironment final : public webview2::ICoreWebView2Environment {
  public:
    explicit StandInEnvironment(bool known) : known_(known) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid != __uuidof(IUnknown) &&
            (!known_ || iid != __uuidof(webview2::ICoreWebView2Environment))) {
            return E_NOINTERFACE;
        }
        *out = this;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override { return --references_; }

    HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND, webview2::ICoreWebView2CreateCoreWebView2ControllerCompletedHandler*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(
        IStream*, int, LPCWSTR, LPCWSTR, webview2::ICoreWebView2WebResourceResponse**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* version) override {
        if (!version) return E_POINTER;
        static constexpr wchar_t text[] = L"stand-in";
        *version = static_cast<LPWSTR>(CoTaskMemAlloc(sizeof text));
        if (!*version) return E_OUTOFMEMORY;
        std::copy(std::begin(text), std::end(text), *version);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE
    add_NewBrowserVersionAvailable(webview2::ICoreWebView2NewBrowserVersionAvailableEventHandler*,
                                   EventRegistrationToken*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(EventRegistrationToken) override {
        return E_NOTIMPL;
    }

  private:
    bool known_;
    ULONG references_ = 1;
};

StandInEnvironment environment(true);
StandInEnvironment foreign_environment(false);  // answers only for IUnknown

enum class Answer { never, at_once, later };
struct Mode {
    const wchar_t* name;
    Answer answer;
    HRESULT handler_error;
    StandInEnvironment* given;
    HRESULT returned;
};
constexpr std::array modes = {
    Mode{L"ok", Answer::later, S_OK, &environment, S_OK},
    Mode{L"fail-async", Answer::later, E_FAIL, nullptr, S_OK},
    Mode{L"fail-sync", Answer::never, S_OK, nullptr, E_FAIL},
    Mode{L"no-environment", Answer::later, S_OK, nullptr, S_OK},
    Mode{L"foreign-environment", Answer::later, S_OK, &foreign_environment, S_OK},
    Mode{L"ok-at-once", Answer::at_once, S_OK, &environment, S_OK},
    // The loader's way when it finds no runtime: both answers at once.
    Mode{L"fail-at-once", Answer::at_once, E_FAIL, nullptr, E_FAIL},
    Mode{L"fail-sync-then-ok-later", Answer::later, S_OK, &environment, E_FAIL},
};

struct Owed {
    Microsoft::WRL::ComPtr<Handler> handler;  // held until answered, as the runtime does
    HRESULT error;
    StandInEnvironment* given;
};
std::map<UINT_PTR, Owed> owed;
std::wstring last_call = L"(no call)";

void CALLBACK answer_later(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    auto node = owed.extract(id);
    if (!node.empty()) node.mapped().handler->Invoke(node.mapped().error, node.mapped().given);
}

const Mode* requested_mode() {
    std::array<wchar_t, 64> name{};
    const DWORD length = GetEnvironmentVariableW(L"PELLORA_STAND_IN_ENGINE", name.data(),
                                                 static_cast<DWORD>(name.size()));
    const std::wstring wanted = length == 0 || length >= name.size() ? L"ok" : name.data();
    for (const Mode& mode : modes) {
        if (wanted == mode.name) return &mode;
    }
    return nullptr;
}

HRESULT create(std::wstring call, Handler* handler) {
    last_call = std::move(call);
    const Mode* mode = requested_mode();
    if (!mode || !handler) return E_INVALIDARG;
    if (mode->answer == Answer::at_once) handler->Invoke(mode->handler_error, mode->given);
    if (mode->answer == Answer::later) {
        const UINT_PTR timer = SetTimer(nullptr, 0, 0, answer_later);
        if (timer == 0) return HRESULT_FROM_WIN32(GetLastError());
        owed[timer] = Owed{handler, mode->handler_error, mode->given};
    }
    return mode->returned;
}

std::wstring or_null(PCWSTR text) {
    return text ? text : L"null";
}

}  // namespace

// The engine DLL's entry point.
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE
    CreateWebViewEnvironmentWithOptionsInternal(bool check_running_instance, int runtime_type,
                                                PCWSTR user_data_folder, IUnknown*,
                                                Handler* handler) {
    return create(L"engine(check=" + std::to_wstring(check_running_instance) + L", type=" +
                      std::to_wstring(runtime_type) + L", folder=" + or_null(user_data_folder) +
                      L")",
                  handler);
}

// The loader DLL's entry point.
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE
    CreateCoreWebView2EnvironmentWithOptions(PCWSTR browser_folder, PCWSTR user_data_folder,
                                             IUnknown*, Handler* handler) {
    return create(L"loader(browser=" + or_null(browser_folder) + L", folder=" +
                      or_null(user_data_folder) + L")",
                  handler);
}

// What the last call was given, e.g. "engine(check=1, type=0, folder=C:\...)".
extern "C" __declspec(dllexport) const wchar_t* StandInLastCall() {
    return last_call.c_str();
}

// How many "later" answers are still to come from the message loop.
extern "C" __declspec(dllexport) int StandInPending() {
    return static_cast<int>(owed.size());
}
