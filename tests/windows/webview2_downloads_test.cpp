// The download refusal against stand-ins for the engine's objects built at the
// level of the binary interface: each is a table of function pointers with one
// entry per published slot, so the test sees which slot the shell calls (75 of
// ICoreWebView2_4 to add the handler, 5 of the event's arguments to cancel),
// whatever the declarations say. The real engine cannot run here.
#include <array>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/windows/webview2_downloads.hpp"
#include "platform/windows/webview2_downloads_api.hpp"

namespace pellora::platform::windows {
namespace {

using namespace webview2;

// Every object here starts with its table; `this` comes first in every call.
template <std::size_t Slots>
struct Fake {
    const std::array<void*, Slots>* table;
    std::vector<int> stray_slots;  // slots called that the test does not expect
};

template <class Object, std::size_t Slot>
HRESULT STDMETHODCALLTYPE stray(Object* self) {
    self->stray_slots.push_back(static_cast<int>(Slot));
    return E_NOTIMPL;
}

// A table whose every slot records a stray call, for the test to fill in.
template <class Object, std::size_t Slots>
std::array<void*, Slots> stray_table() {
    return []<std::size_t... Slot>(std::index_sequence<Slot...>) {
        return std::array<void*, Slots>{reinterpret_cast<void*>(&stray<Object, Slot>)...};
    }
    (std::make_index_sequence<Slots>());
}

ULONG STDMETHODCALLTYPE no_count(void*) {
    return 1;  // lives on the test's stack
}

// ICoreWebView2 and, on a runtime that has it, ICoreWebView2_4: 77 slots.
struct FakeView : Fake<77> {
    bool has_view4 = true;
    IUnknown* handler = nullptr;
    int handlers_added = 0;
};

HRESULT STDMETHODCALLTYPE view_query(FakeView* self, REFIID iid, void** out) {
    if (iid == __uuidof(ICoreWebView2) || (self->has_view4 && iid == __uuidof(ICoreWebView2_4))) {
        *out = self;
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE add_download_starting(FakeView* self, IUnknown* handler,
                                                EventRegistrationToken* token) {
    ++self->handlers_added;
    handler->AddRef();
    self->handler = handler;
    token->value = 42;
    return S_OK;
}

// ICoreWebView2DownloadStartingEventArgs: 11 slots.
struct FakeArgs : Fake<11> {
    std::vector<BOOL> cancels;
};

HRESULT STDMETHODCALLTYPE put_cancel(FakeArgs* self, BOOL cancel) {
    self->cancels.push_back(cancel);
    return S_OK;
}

std::array<void*, 77> view_table() {
    auto table = stray_table<FakeView, 77>();
    table[0] = reinterpret_cast<void*>(&view_query);
    table[1] = table[2] = reinterpret_cast<void*>(&no_count);
    table[75] = reinterpret_cast<void*>(&add_download_starting);
    return table;
}

std::array<void*, 11> args_table() {
    auto table = stray_table<FakeArgs, 11>();
    table[1] = table[2] = reinterpret_cast<void*>(&no_count);
    table[5] = reinterpret_cast<void*>(&put_cancel);
    return table;
}

TEST(Webview2Downloads, EveryDownloadIsCancelledThroughThePublishedSlots) {
    const auto table = view_table();
    FakeView view;
    view.table = &table;
    ASSERT_TRUE(refuse_downloads(reinterpret_cast<ICoreWebView2*>(&view)));
    EXPECT_EQ(view.handlers_added, 1);
    ASSERT_NE(view.handler, nullptr);
    EXPECT_EQ(view.stray_slots, std::vector<int>{});

    // The handler the engine got is the published one, and it cancels each
    // download it hears of: nothing saved, no dialog.
    ICoreWebView2DownloadStartingEventHandler* handler = nullptr;
    ASSERT_EQ(view.handler->QueryInterface(IID_PPV_ARGS(&handler)), S_OK);
    const auto arguments = args_table();
    for (int download = 0; download < 2; ++download) {
        FakeArgs args;
        args.table = &arguments;
        EXPECT_EQ(handler->Invoke(reinterpret_cast<ICoreWebView2*>(&view),
                                  reinterpret_cast<ICoreWebView2DownloadStartingEventArgs*>(&args)),
                  S_OK);
        EXPECT_EQ(args.cancels, std::vector<BOOL>{TRUE});
        EXPECT_EQ(args.stray_slots, std::vector<int>{});
    }
    handler->Release();
    view.handler->Release();
}

TEST(Webview2Downloads, ARuntimeTooOldToReportDownloadsIsAFailureNamingTheVersionNeeded) {
    const auto table = view_table();
    FakeView view;
    view.table = &table;
    view.has_view4 = false;
    const auto refused = refuse_downloads(reinterpret_cast<ICoreWebView2*>(&view));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(),
              "the Microsoft Edge WebView2 Runtime is too old: Pellora needs version 92.0.902.49 "
              "or newer; update it from https://developer.microsoft.com/microsoft-edge/webview2/ "
              "and start Pellora again");
    EXPECT_EQ(view.handlers_added, 0);
    EXPECT_EQ(view.stray_slots, std::vector<int>{});
}

}  // namespace
}  // namespace pellora::platform::windows
