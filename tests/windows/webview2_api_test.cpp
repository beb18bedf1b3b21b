// The hand-written WebView2 declarations against the runtime's published
// interface, slot by slot: a method in the wrong slot would call another method
// of the real engine, which no test here can run. Each row below is the slot
// and IID as published; the test reads where the compiler put each method.
#include <cstddef>
#include <cstring>

#include <gtest/gtest.h>

#include "platform/windows/webview2_api.hpp"
#include "platform/windows/webview2_downloads_api.hpp"

namespace pellora::platform::windows::webview2 {
namespace {

// A pointer to a virtual member holds 1 + the method's byte offset in the
// vtable (the Itanium C++ ABI, which this compiler uses on Windows too).
template <class Method>
std::ptrdiff_t slot_of(Method method) {
    struct Representation {
        std::ptrdiff_t pointer;
        std::ptrdiff_t adjustment;
    };
    static_assert(sizeof(Method) == sizeof(Representation));
    Representation raw;
    std::memcpy(&raw, &method, sizeof(raw));
    EXPECT_EQ(raw.pointer % static_cast<std::ptrdiff_t>(sizeof(void*)), 1) << "not virtual";
    return (raw.pointer - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

struct Slot {
    const char* name;
    std::ptrdiff_t expected;
    std::ptrdiff_t actual;
};
#define SLOT(type, method, n)                         \
    Slot {                                            \
#type "::" #method, n, slot_of(&type::method) \
    }

void expect_slots(std::initializer_list<Slot> slots) {
    for (const auto& s : slots) EXPECT_EQ(s.actual, s.expected) << s.name;
}

TEST(WebView2Api, PlainTypesHaveTheirPublishedSizes) {
    EXPECT_EQ(sizeof(EventRegistrationToken), 8u);
    EXPECT_EQ(sizeof(Color), 4u);
    const Color color{1, 2, 3, 4};
    unsigned char bytes[4];
    std::memcpy(bytes, &color, 4);
    EXPECT_EQ(bytes[0], 1);  // alpha first, then red, green, blue
    EXPECT_EQ(bytes[3], 4);
    EXPECT_EQ(sizeof(MoveFocusReason), 4u);
    EXPECT_EQ(sizeof(WebErrorStatus), 4u);
    EXPECT_EQ(sizeof(WebResourceContext), 4u);
}

TEST(WebView2Api, EnvironmentAndControllers) {
    expect_slots({
        SLOT(IUnknown, AddRef, 1),
        SLOT(IUnknown, Release, 2),
        SLOT(ICoreWebView2Environment, CreateCoreWebView2Controller, 3),
        SLOT(ICoreWebView2Environment, CreateWebResourceResponse, 4),
        SLOT(ICoreWebView2Environment, get_BrowserVersionString, 5),
        SLOT(ICoreWebView2Environment, add_NewBrowserVersionAvailable, 6),
        SLOT(ICoreWebView2Environment, remove_NewBrowserVersionAvailable, 7),
        SLOT(ICoreWebView2Controller, get_IsVisible, 3),
        SLOT(ICoreWebView2Controller, put_IsVisible, 4),
        SLOT(ICoreWebView2Controller, get_Bounds, 5),
        SLOT(ICoreWebView2Controller, put_Bounds, 6),
        SLOT(ICoreWebView2Controller, get_ZoomFactor, 7),
        SLOT(ICoreWebView2Controller, put_ZoomFactor, 8),
        SLOT(ICoreWebView2Controller, add_ZoomFactorChanged, 9),
        SLOT(ICoreWebView2Controller, remove_ZoomFactorChanged, 10),
        SLOT(ICoreWebView2Controller, SetBoundsAndZoomFactor, 11),
        SLOT(ICoreWebView2Controller, MoveFocus, 12),
        SLOT(ICoreWebView2Controller, add_MoveFocusRequested, 13),
        SLOT(ICoreWebView2Controller, remove_MoveFocusRequested, 14),
        SLOT(ICoreWebView2Controller, add_GotFocus, 15),
        SLOT(ICoreWebView2Controller, remove_GotFocus, 16),
        SLOT(ICoreWebView2Controller, add_LostFocus, 17),
        SLOT(ICoreWebView2Controller, remove_LostFocus, 18),
        SLOT(ICoreWebView2Controller, add_AcceleratorKeyPressed, 19),
        SLOT(ICoreWebView2Controller, remove_AcceleratorKeyPressed, 20),
        SLOT(ICoreWebView2Controller, get_ParentWindow, 21),
        SLOT(ICoreWebView2Controller, put_ParentWindow, 22),
        SLOT(ICoreWebView2Controller, NotifyParentWindowPositionChanged, 23),
        SLOT(ICoreWebView2Controller, Close, 24),
        SLOT(ICoreWebView2Controller, get_CoreWebView2, 25),
        SLOT(ICoreWebView2Controller2, get_IsVisible, 3),
        SLOT(ICoreWebView2Controller2, get_CoreWebView2, 25),
        SLOT(ICoreWebView2Controller2, get_DefaultBackgroundColor, 26),
        SLOT(ICoreWebView2Controller2, put_DefaultBackgroundColor, 27),
    });
}

TEST(WebView2Api, WebView) {
    expect_slots({
        SLOT(ICoreWebView2, get_Settings, 3),
        SLOT(ICoreWebView2, get_Source, 4),
        SLOT(ICoreWebView2, Navigate, 5),
        SLOT(ICoreWebView2, NavigateToString, 6),
        SLOT(ICoreWebView2, add_NavigationStarting, 7),
        SLOT(ICoreWebView2, remove_NavigationStarting, 8),
        SLOT(ICoreWebView2, add_ContentLoading, 9),
        SLOT(ICoreWebView2, remove_ContentLoading, 10),
        SLOT(ICoreWebView2, add_SourceChanged, 11),
        SLOT(ICoreWebView2, remove_SourceChanged, 12),
        SLOT(ICoreWebView2, add_HistoryChanged, 13),
        SLOT(ICoreWebView2, remove_HistoryChanged, 14),
        SLOT(ICoreWebView2, add_NavigationCompleted, 15),
        SLOT(ICoreWebView2, remove_NavigationCompleted, 16),
        SLOT(ICoreWebView2, add_FrameNavigationStarting, 17),
        SLOT(ICoreWebView2, remove_FrameNavigationStarting, 18),
        SLOT(ICoreWebView2, add_FrameNavigationCompleted, 19),
        SLOT(ICoreWebView2, remove_FrameNavigationCompleted, 20),
        SLOT(ICoreWebView2, add_ScriptDialogOpening, 21),
        SLOT(ICoreWebView2, remove_ScriptDialogOpening, 22),
        SLOT(ICoreWebView2, add_PermissionRequested, 23),
        SLOT(ICoreWebView2, remove_PermissionRequested, 24),
        SLOT(ICoreWebView2, add_ProcessFailed, 25),
        SLOT(ICoreWebView2, remove_ProcessFailed, 26),
        SLOT(ICoreWebView2, AddScriptToExecuteOnDocumentCreated, 27),
        SLOT(ICoreWebView2, RemoveScriptToExecuteOnDocumentCreated, 28),
        SLOT(ICoreWebView2, ExecuteScript, 29),
        SLOT(ICoreWebView2, CapturePreview, 30),
        SLOT(ICoreWebView2, Reload, 31),
        SLOT(ICoreWebView2, PostWebMessageAsJson, 32),
        SLOT(ICoreWebView2, PostWebMessageAsString, 33),
        SLOT(ICoreWebView2, add_WebMessageReceived, 34),
        SLOT(ICoreWebView2, remove_WebMessageReceived, 35),
        SLOT(ICoreWebView2, CallDevToolsProtocolMethod, 36),
        SLOT(ICoreWebView2, get_BrowserProcessId, 37),
        SLOT(ICoreWebView2, get_CanGoBack, 38),
        SLOT(ICoreWebView2, get_CanGoForward, 39),
        SLOT(ICoreWebView2, GoBack, 40),
        SLOT(ICoreWebView2, GoForward, 41),
        SLOT(ICoreWebView2, GetDevToolsProtocolEventReceiver, 42),
        SLOT(ICoreWebView2, Stop, 43),
        SLOT(ICoreWebView2, add_NewWindowRequested, 44),
        SLOT(ICoreWebView2, remove_NewWindowRequested, 45),
        SLOT(ICoreWebView2, add_DocumentTitleChanged, 46),
        SLOT(ICoreWebView2, remove_DocumentTitleChanged, 47),
        SLOT(ICoreWebView2, get_DocumentTitle, 48),
        SLOT(ICoreWebView2, AddHostObjectToScript, 49),
        SLOT(ICoreWebView2, RemoveHostObjectFromScript, 50),
        SLOT(ICoreWebView2, OpenDevToolsWindow, 51),
        SLOT(ICoreWebView2, add_ContainsFullScreenElementChanged, 52),
        SLOT(ICoreWebView2, remove_ContainsFullScreenElementChanged, 53),
        SLOT(ICoreWebView2, get_ContainsFullScreenElement, 54),
        SLOT(ICoreWebView2, add_WebResourceRequested, 55),
        SLOT(ICoreWebView2, remove_WebResourceRequested, 56),
        SLOT(ICoreWebView2, AddWebResourceRequestedFilter, 57),
        SLOT(ICoreWebView2, RemoveWebResourceRequestedFilter, 58),
        SLOT(ICoreWebView2, add_WindowCloseRequested, 59),
        SLOT(ICoreWebView2, remove_WindowCloseRequested, 60),
    });
}

// Each later interface keeps its base's slots and appends its own.
TEST(WebView2Api, LaterWebViewsUpToDownloads) {
    expect_slots({
        SLOT(ICoreWebView2_2, get_Settings, 3),
        SLOT(ICoreWebView2_2, remove_WindowCloseRequested, 60),
        SLOT(ICoreWebView2_2, add_WebResourceResponseReceived, 61),
        SLOT(ICoreWebView2_2, remove_WebResourceResponseReceived, 62),
        SLOT(ICoreWebView2_2, NavigateWithWebResourceRequest, 63),
        SLOT(ICoreWebView2_2, add_DOMContentLoaded, 64),
        SLOT(ICoreWebView2_2, remove_DOMContentLoaded, 65),
        SLOT(ICoreWebView2_2, get_CookieManager, 66),
        SLOT(ICoreWebView2_2, get_Environment, 67),
        SLOT(ICoreWebView2_3, get_Environment, 67),
        SLOT(ICoreWebView2_3, TrySuspend, 68),
        SLOT(ICoreWebView2_3, Resume, 69),
        SLOT(ICoreWebView2_3, get_IsSuspended, 70),
        SLOT(ICoreWebView2_3, SetVirtualHostNameToFolderMapping, 71),
        SLOT(ICoreWebView2_3, ClearVirtualHostNameToFolderMapping, 72),
        SLOT(ICoreWebView2_4, get_Settings, 3),
        SLOT(ICoreWebView2_4, ClearVirtualHostNameToFolderMapping, 72),
        SLOT(ICoreWebView2_4, add_FrameCreated, 73),
        SLOT(ICoreWebView2_4, remove_FrameCreated, 74),
        SLOT(ICoreWebView2_4, add_DownloadStarting, 75),
        SLOT(ICoreWebView2_4, remove_DownloadStarting, 76),
    });
}

TEST(WebView2Api, DownloadStartingArgumentsAndTheDownload) {
    expect_slots({
        SLOT(ICoreWebView2DownloadStartingEventArgs, get_DownloadOperation, 3),
        SLOT(ICoreWebView2DownloadStartingEventArgs, get_Cancel, 4),
        SLOT(ICoreWebView2DownloadStartingEventArgs, put_Cancel, 5),
        SLOT(ICoreWebView2DownloadStartingEventArgs, get_ResultFilePath, 6),
        SLOT(ICoreWebView2DownloadStartingEventArgs, put_ResultFilePath, 7),
        SLOT(ICoreWebView2DownloadStartingEventArgs, get_Handled, 8),
        SLOT(ICoreWebView2DownloadStartingEventArgs, put_Handled, 9),
        SLOT(ICoreWebView2DownloadStartingEventArgs, GetDeferral, 10),
        SLOT(ICoreWebView2DownloadOperation, add_BytesReceivedChanged, 3),
        SLOT(ICoreWebView2DownloadOperation, remove_BytesReceivedChanged, 4),
        SLOT(ICoreWebView2DownloadOperation, add_EstimatedEndTimeChanged, 5),
        SLOT(ICoreWebView2DownloadOperation, remove_EstimatedEndTimeChanged, 6),
        SLOT(ICoreWebView2DownloadOperation, add_StateChanged, 7),
        SLOT(ICoreWebView2DownloadOperation, remove_StateChanged, 8),
        SLOT(ICoreWebView2DownloadOperation, get_Uri, 9),
        SLOT(ICoreWebView2DownloadOperation, get_ContentDisposition, 10),
        SLOT(ICoreWebView2DownloadOperation, get_MimeType, 11),
        SLOT(ICoreWebView2DownloadOperation, get_TotalBytesToReceive, 12),
        SLOT(ICoreWebView2DownloadOperation, get_BytesReceived, 13),
        SLOT(ICoreWebView2DownloadOperation, get_EstimatedEndTime, 14),
        SLOT(ICoreWebView2DownloadOperation, get_ResultFilePath, 15),
        SLOT(ICoreWebView2DownloadOperation, get_State, 16),
        SLOT(ICoreWebView2DownloadOperation, get_InterruptReason, 17),
        SLOT(ICoreWebView2DownloadOperation, Cancel, 18),
        SLOT(ICoreWebView2DownloadOperation, Pause, 19),
        SLOT(ICoreWebView2DownloadOperation, Resume, 20),
        SLOT(ICoreWebView2DownloadOperation, get_CanResume, 21),
    });
    EXPECT_EQ(sizeof(DownloadState), 4u);
    EXPECT_EQ(sizeof(DownloadInterruptReason), 4u);
    EXPECT_EQ(sizeof(HostResourceAccessKind), 4u);
    EXPECT_EQ(download_interrupted, 1);
    EXPECT_EQ(download_interrupt_user_canceled, 26);
}

TEST(WebView2Api, SettingsAndEventArguments) {
    expect_slots({
        SLOT(ICoreWebView2Settings, get_IsScriptEnabled, 3),
        SLOT(ICoreWebView2Settings, put_IsScriptEnabled, 4),
        SLOT(ICoreWebView2Settings, get_IsWebMessageEnabled, 5),
        SLOT(ICoreWebView2Settings, put_IsWebMessageEnabled, 6),
        SLOT(ICoreWebView2Settings, get_AreDefaultScriptDialogsEnabled, 7),
        SLOT(ICoreWebView2Settings, put_AreDefaultScriptDialogsEnabled, 8),
        SLOT(ICoreWebView2Settings, get_IsStatusBarEnabled, 9),
        SLOT(ICoreWebView2Settings, put_IsStatusBarEnabled, 10),
        SLOT(ICoreWebView2Settings, get_AreDevToolsEnabled, 11),
        SLOT(ICoreWebView2Settings, put_AreDevToolsEnabled, 12),
        SLOT(ICoreWebView2Settings, get_AreDefaultContextMenusEnabled, 13),
        SLOT(ICoreWebView2Settings, put_AreDefaultContextMenusEnabled, 14),
        SLOT(ICoreWebView2Settings, get_AreHostObjectsAllowed, 15),
        SLOT(ICoreWebView2Settings, put_AreHostObjectsAllowed, 16),
        SLOT(ICoreWebView2Settings, get_IsZoomControlEnabled, 17),
        SLOT(ICoreWebView2Settings, put_IsZoomControlEnabled, 18),
        SLOT(ICoreWebView2Settings, get_IsBuiltInErrorPageEnabled, 19),
        SLOT(ICoreWebView2Settings, put_IsBuiltInErrorPageEnabled, 20),
        SLOT(ICoreWebView2WebMessageReceivedEventArgs, get_Source, 3),
        SLOT(ICoreWebView2WebMessageReceivedEventArgs, get_WebMessageAsJson, 4),
        SLOT(ICoreWebView2WebMessageReceivedEventArgs, TryGetWebMessageAsString, 5),
        SLOT(ICoreWebView2NavigationStartingEventArgs, get_Uri, 3),
        SLOT(ICoreWebView2NavigationStartingEventArgs, get_IsUserInitiated, 4),
        SLOT(ICoreWebView2NavigationStartingEventArgs, get_IsRedirected, 5),
        SLOT(ICoreWebView2NavigationStartingEventArgs, get_RequestHeaders, 6),
        SLOT(ICoreWebView2NavigationStartingEventArgs, get_Cancel, 7),
        SLOT(ICoreWebView2NavigationStartingEventArgs, put_Cancel, 8),
        SLOT(ICoreWebView2NavigationStartingEventArgs, get_NavigationId, 9),
        SLOT(ICoreWebView2NavigationCompletedEventArgs, get_IsSuccess, 3),
        SLOT(ICoreWebView2NavigationCompletedEventArgs, get_WebErrorStatus, 4),
        SLOT(ICoreWebView2NavigationCompletedEventArgs, get_NavigationId, 5),
        SLOT(ICoreWebView2NewWindowRequestedEventArgs, get_Uri, 3),
        SLOT(ICoreWebView2NewWindowRequestedEventArgs, put_NewWindow, 4),
        SLOT(ICoreWebView2NewWindowRequestedEventArgs, get_NewWindow, 5),
        SLOT(ICoreWebView2NewWindowRequestedEventArgs, put_Handled, 6),
        SLOT(ICoreWebView2NewWindowRequestedEventArgs, get_Handled, 7),
        SLOT(ICoreWebView2NewWindowRequestedEventArgs, get_IsUserInitiated, 8),
        SLOT(ICoreWebView2NewWindowRequestedEventArgs, GetDeferral, 9),
        SLOT(ICoreWebView2NewWindowRequestedEventArgs, get_WindowFeatures, 10),
        SLOT(ICoreWebView2Deferral, Complete, 3),
    });
}

TEST(WebView2Api, CallbacksInvokeAtSlotThree) {
    expect_slots({
        SLOT(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, Invoke, 3),
        SLOT(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, Invoke, 3),
        SLOT(ICoreWebView2WebMessageReceivedEventHandler, Invoke, 3),
        SLOT(ICoreWebView2NavigationStartingEventHandler, Invoke, 3),
        SLOT(ICoreWebView2NavigationCompletedEventHandler, Invoke, 3),
        SLOT(ICoreWebView2NewWindowRequestedEventHandler, Invoke, 3),
        SLOT(ICoreWebView2ExecuteScriptCompletedHandler, Invoke, 3),
        SLOT(ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, Invoke, 3),
        SLOT(ICoreWebView2DownloadStartingEventHandler, Invoke, 3),
    });
}

// One virtual more after an interface's own: its slot is the interface's count
// of slots, so no method was left out or added.
template <class Interface>
struct After : Interface {
    virtual void one_past_the_last() = 0;
};

TEST(WebView2Api, SlotCountsAreThePublishedOnes) {
    expect_slots({
        SLOT(After<ICoreWebView2>, one_past_the_last, 61),
        SLOT(After<ICoreWebView2Controller>, one_past_the_last, 26),
        SLOT(After<ICoreWebView2Controller2>, one_past_the_last, 28),
        SLOT(After<ICoreWebView2Settings>, one_past_the_last, 21),
        SLOT(After<ICoreWebView2Environment>, one_past_the_last, 8),
        SLOT(After<ICoreWebView2_2>, one_past_the_last, 68),
        SLOT(After<ICoreWebView2_3>, one_past_the_last, 73),
        SLOT(After<ICoreWebView2_4>, one_past_the_last, 77),
        SLOT(After<ICoreWebView2DownloadStartingEventArgs>, one_past_the_last, 11),
        SLOT(After<ICoreWebView2DownloadOperation>, one_past_the_last, 22),
    });
}

// The IIDs as published, text for text.
template <class Interface>
void expect_iid(const wchar_t* published) {
    IID parsed{};
    ASSERT_EQ(IIDFromString(published, &parsed), S_OK) << published;
    EXPECT_TRUE(IsEqualIID(__uuidof(Interface), parsed)) << published;
}

TEST(WebView2Api, InterfaceIdsAreThePublishedOnes) {
    expect_iid<ICoreWebView2Environment>(L"{B96D755E-0319-4E92-A296-23436F46A1FC}");
    expect_iid<ICoreWebView2Controller>(L"{4D00C0D1-9434-4EB6-8078-8697A560334F}");
    expect_iid<ICoreWebView2Controller2>(L"{C979903E-D4CA-4228-92EB-47EE3FA96EAB}");
    expect_iid<ICoreWebView2>(L"{76ECEACB-0462-4D94-AC83-423A6793775E}");
    expect_iid<ICoreWebView2Settings>(L"{E562E4F0-D7FA-43AC-8D71-C05150499F00}");
    expect_iid<ICoreWebView2WebMessageReceivedEventArgs>(L"{0F99A40C-E962-4207-9E92-E3D542EFF849}");
    expect_iid<ICoreWebView2NavigationStartingEventArgs>(L"{5B495469-E119-438A-9B18-7604F25F2E49}");
    expect_iid<ICoreWebView2NavigationCompletedEventArgs>(
        L"{30D68B7D-20D9-4752-A9CA-EC8448FBB5C1}");
    expect_iid<ICoreWebView2NewWindowRequestedEventArgs>(L"{34ACB11C-FC37-4418-9132-F9C21D1EAFB9}");
    expect_iid<ICoreWebView2Deferral>(L"{C10E7F7B-B585-46F0-A623-8BEFBF3E4EE0}");
    expect_iid<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
        L"{4E8A3389-C9D8-4BD2-B6B5-124FEE6CC14D}");
    expect_iid<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
        L"{6C4819F3-C9B7-4260-8127-C9F5BDE7F68C}");
    expect_iid<ICoreWebView2WebMessageReceivedEventHandler>(
        L"{57213F19-00E6-49FA-8E07-898EA01ECBD2}");
    expect_iid<ICoreWebView2NavigationStartingEventHandler>(
        L"{9ADBE429-F36D-432B-9DDC-F8881FBD76E3}");
    expect_iid<ICoreWebView2NavigationCompletedEventHandler>(
        L"{D33A35BF-1C49-4F98-93AB-006E0533FE1C}");
    expect_iid<ICoreWebView2NewWindowRequestedEventHandler>(
        L"{D4C185FE-C81C-4989-97AF-2D3FA7AB5651}");
    expect_iid<ICoreWebView2ExecuteScriptCompletedHandler>(
        L"{49511172-CC67-4BCA-9923-137112F4C4CC}");
    expect_iid<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
        L"{B99369F3-9B11-47B5-BC6F-8E7895FCEA17}");
    expect_iid<ICoreWebView2_2>(L"{9E8F0CF8-E670-4B5E-B2BC-73E061E3184C}");
    expect_iid<ICoreWebView2_3>(L"{A0D6DF20-3B92-416D-AA0C-437A9C727857}");
    expect_iid<ICoreWebView2_4>(L"{20D02D59-6DF2-42DC-BD06-F98A694B1302}");
    expect_iid<ICoreWebView2DownloadStartingEventArgs>(L"{E99BBE21-43E9-4544-A732-282764EAFA60}");
    expect_iid<ICoreWebView2DownloadOperation>(L"{3D6B6CF2-AFE1-44C7-A995-C65117714336}");
    expect_iid<ICoreWebView2DownloadStartingEventHandler>(
        L"{EFEDC989-C396-41CA-83F7-07F845A55724}");
}

}  // namespace
}  // namespace pellora::platform::windows::webview2
