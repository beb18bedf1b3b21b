#pragma once
// A COM callback object (IUnknown plus Invoke) around a C++ callable, for the
// WebView2 handler interfaces. The runtime holds such objects by reference count
// until it drops them, so they live on the heap and end at their last Release.
#include <atomic>
#include <functional>
#include <utility>

#include <wrl/client.h>

#include "platform/windows/webview2_api.hpp"

namespace pellora::platform::windows {

template <class Method>
struct InvokeSignature;
template <class Interface, class... Args>
struct InvokeSignature<HRESULT (STDMETHODCALLTYPE Interface::*)(Args...)> {
    using Function = std::function<HRESULT(Args...)>;
};

template <class Interface, class Function>
class ComCallback;
template <class Interface, class... Args>
class ComCallback<Interface, std::function<HRESULT(Args...)>> final : public Interface {
  public:
    explicit ComCallback(std::function<HRESULT(Args...)> function)
        : function_(std::move(function)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == __uuidof(IUnknown) || iid == __uuidof(Interface)) {
            *out = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;  // COM's own ownership rule: the last reference ends it
        return left;
    }
    HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return function_(args...); }

  private:
    ~ComCallback() = default;
    std::function<HRESULT(Args...)> function_;
    std::atomic<ULONG> references_ = 1;
};

// A new callback object implementing `Interface`, held by the returned pointer.
template <class Interface, class Callable>
Microsoft::WRL::ComPtr<Interface> make_callback(Callable&& callable) {
    using Function = typename InvokeSignature<decltype(&Interface::Invoke)>::Function;
    Microsoft::WRL::ComPtr<Interface> object;
    object.Attach(new ComCallback<Interface, Function>(Function(std::forward<Callable>(callable))));
    return object;
}

}  // namespace pellora::platform::windows
