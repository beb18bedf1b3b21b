// The Windows shell around the web engine, on real Win32 windows under Wine:
// window attributes, click-through, focus, sizes and positions, monitors, the
// event loop with calls from other threads, and the bridge's handling of web
// messages as the engine would report them. The engine itself (WebView2) cannot
// run here, so the shell is built without one; what only the engine shows (a
// page, its transparency, its messages for real) is checked by hand on Windows.
#include <future>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/config.hpp"
#include "flea_host/overlay.hpp"
#include "platform/windows/webview_shell_windows.hpp"
#include "webview/url_origin.hpp"

namespace pellora::platform::windows {
namespace {

using nlohmann::json;
using webview::origin_of_url;
using webview::ShellConfig;

DWORD style_of(HWND window) {
    return static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
}
DWORD ex_style_of(HWND window) {
    return static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
}

// Lets the window system deliver what the calls above queued.
void pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

class Win32ShellTest : public ::testing::Test {
  protected:
    static ShellConfig shell_config(const app::AppConfig& app) {
        ShellConfig config;
        config.grants = app.grants;
        config.app_name = app.product_name;
        config.app_version = app.version;
        return config;
    }

    Win32ShellTest() {
        hooks_.dispatch = [this](desktop::Shell&, const desktop::CommandCall& call,
                                 const desktop::Reply& reply) {
            calls_.push_back(call);
            if (call.name == "test_later") return held_.push_back(reply);
            if (call.name != "test_drop") reply(desktop::CommandOutcome(json{{"echo", call.name}}));
        };
    }

    // A web message as the engine would report it: the replies the page got
    // once the loop has run.
    std::vector<std::string> message(const std::string& label, const std::string& source,
                                     const std::string& text) {
        // The engine names the posting document by its address.
        shell_.page_message(label, origin_of_url(source), text,
                            [this](const std::string& reply) { posted_.push_back(reply); });
        return posted_since_pump();
    }
    std::vector<std::string> posted_since_pump() {
        pump();
        return std::exchange(posted_, {});
    }

    HWND create(const desktop::WindowOptions& options) {
        const auto created = shell_.create_window(options);
        EXPECT_TRUE(created) << created.error();
        auto* window = shell_.native_window(options.label);
        return window ? window->handle() : nullptr;
    }
    desktop::WindowOptions overlay() const { return flea_host::overlay_window_options(origin()); }
    desktop::WindowOptions main_window() const { return app_.main_window; }
    std::string origin() const { return app_.grants.origins.front(); }

    app::AppConfig app_ = app::build_app_config();
    ShellConfig config_ = shell_config(app_);
    desktop::ShellHooks hooks_;
    std::vector<desktop::CommandCall> calls_;
    std::vector<desktop::Reply> held_;
    std::vector<std::string> posted_;
    Webview2Shell shell_{config_, hooks_, nullptr};
};

TEST_F(Win32ShellTest, OverlayIsABorderlessTopmostToolWindowThatIsNeverActivated) {
    const HWND overlay_window = create(overlay());
    ASSERT_TRUE(overlay_window);
    EXPECT_TRUE(style_of(overlay_window) & WS_POPUP);
    EXPECT_FALSE(style_of(overlay_window) & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU));
    const DWORD ex = ex_style_of(overlay_window);
    for (const DWORD flag : std::initializer_list<DWORD>{WS_EX_TOPMOST, WS_EX_TOOLWINDOW,
                                                         WS_EX_NOACTIVATE, WS_EX_LAYERED})
        EXPECT_TRUE(ex & flag) << std::hex << flag;
    EXPECT_FALSE(ex & WS_EX_APPWINDOW);
    EXPECT_FALSE(IsWindowVisible(overlay_window));
    // A click on it asks for no activation.
    EXPECT_EQ(SendMessageW(overlay_window, WM_MOUSEACTIVATE,
                           reinterpret_cast<WPARAM>(overlay_window), MAKELPARAM(HTCLIENT, 0)),
              MA_NOACTIVATE);
    // Created far off every screen, at its inner size (Wine runs at 100%).
    RECT frame{};
    GetWindowRect(overlay_window, &frame);
    EXPECT_EQ(frame.left, -10000);
    EXPECT_EQ(frame.top, -10000);
    EXPECT_EQ(shell_.inner_size_physical("flea-overlay"), (desktop::Size{380, 200}));
}

TEST_F(Win32ShellTest, MainWindowIsAnOrdinaryTitledWindow) {
    const HWND main = create(main_window());
    ASSERT_TRUE(main);
    EXPECT_EQ(style_of(main) & WS_OVERLAPPEDWINDOW, DWORD{WS_OVERLAPPEDWINDOW});
    EXPECT_FALSE(ex_style_of(main) & (WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW |
                                      WS_EX_LAYERED | WS_EX_TRANSPARENT));
    EXPECT_TRUE(IsWindowVisible(main));
    wchar_t title[64] = {};
    GetWindowTextW(main, title, 64);
    EXPECT_STREQ(title, L"Pellora");

    // Its inner size is the one asked for, the frame around it (a size that fits the
    // test's screen: the window system keeps windows within the screen).
    auto smaller = main_window();
    smaller.label = "second";
    smaller.width = 640;
    smaller.height = 480;
    create(smaller);
    EXPECT_EQ(shell_.inner_size_physical("second"), (desktop::Size{640, 480}));
}

TEST_F(Win32ShellTest, ClickThroughTogglesAndLetsThePointerPass) {
    const HWND main = create(main_window());
    const HWND overlay_window = create(overlay());
    ASSERT_TRUE(main && overlay_window);
    ASSERT_TRUE(shell_.move_physical("main", {0, 0}));
    ASSERT_TRUE(shell_.move_physical("flea-overlay", {200, 200}));
    ASSERT_TRUE(shell_.show_without_focus("flea-overlay"));
    pump();
    const POINT inside{300, 300};

    ASSERT_TRUE(shell_.set_click_through("flea-overlay", true));
    EXPECT_TRUE(ex_style_of(overlay_window) & WS_EX_TRANSPARENT);
    EXPECT_NE(GetAncestor(WindowFromPoint(inside), GA_ROOT), overlay_window);

    // Interactive: the overlay takes the pointer, and stays layered and on top.
    ASSERT_TRUE(shell_.set_click_through("flea-overlay", false));
    pump();
    EXPECT_FALSE(ex_style_of(overlay_window) & WS_EX_TRANSPARENT);
    EXPECT_TRUE(ex_style_of(overlay_window) & WS_EX_LAYERED);
    EXPECT_TRUE(ex_style_of(overlay_window) & WS_EX_TOPMOST);
    EXPECT_EQ(GetAncestor(WindowFromPoint(inside), GA_ROOT), overlay_window);

    ASSERT_TRUE(shell_.set_click_through("flea-overlay", true));
    EXPECT_NE(GetAncestor(WindowFromPoint(inside), GA_ROOT), overlay_window);
}

TEST_F(Win32ShellTest, ShowingTheOverlayLeavesTheFocusWhereItWas) {
    const HWND main = create(main_window());
    const HWND overlay_window = create(overlay());
    ASSERT_TRUE(main && overlay_window);
    SetForegroundWindow(main);
    pump();
    ASSERT_EQ(GetForegroundWindow(), main);

    ASSERT_TRUE(shell_.show_without_focus("flea-overlay"));
    pump();
    EXPECT_TRUE(IsWindowVisible(overlay_window));
    EXPECT_EQ(GetForegroundWindow(), main);
    EXPECT_EQ(GetActiveWindow(), main);

    ASSERT_TRUE(shell_.hide("flea-overlay"));
    EXPECT_FALSE(IsWindowVisible(overlay_window));
    EXPECT_EQ(GetForegroundWindow(), main);
}

TEST_F(Win32ShellTest, MovesAndSizesInPhysicalPixels) {
    const HWND overlay_window = create(overlay());
    ASSERT_TRUE(overlay_window);
    ASSERT_TRUE(shell_.move_physical("flea-overlay", {-37, 41}));
    RECT frame{};
    GetWindowRect(overlay_window, &frame);
    EXPECT_EQ(frame.left, -37);
    EXPECT_EQ(frame.top, 41);

    ASSERT_TRUE(shell_.set_inner_size_logical("flea-overlay", {300, 120}));
    EXPECT_EQ(shell_.inner_size_physical("flea-overlay"), (desktop::Size{300, 120}));
    EXPECT_FALSE(shell_.set_inner_size_logical("flea-overlay", {0, 120}));

    // A decorated window's inner size excludes its frame.
    create(main_window());
    ASSERT_TRUE(shell_.set_inner_size_logical("main", {640, 480}));
    EXPECT_EQ(shell_.inner_size_physical("main"), (desktop::Size{640, 480}));
}

TEST_F(Win32ShellTest, WindowsAreFoundByLabelAndOnlyClosableOnesClose) {
    const HWND overlay_window = create(overlay());
    const HWND main = create(main_window());
    EXPECT_FALSE(shell_.create_window(overlay()));  // one per label
    EXPECT_TRUE(shell_.has_window("flea-overlay"));
    EXPECT_FALSE(shell_.has_window("other"));
    EXPECT_FALSE(shell_.hide("other"));
    EXPECT_EQ(shell_.inner_size_physical("other"), std::nullopt);

    // The user cannot close the overlay; the main window closes.
    SendMessageW(overlay_window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(shell_.has_window("flea-overlay"));
    EXPECT_TRUE(IsWindow(overlay_window));
    SendMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_FALSE(shell_.has_window("main"));
    EXPECT_FALSE(IsWindow(main));

    ASSERT_TRUE(shell_.destroy_window("flea-overlay"));
    EXPECT_FALSE(IsWindow(overlay_window));
    EXPECT_FALSE(shell_.destroy_window("flea-overlay"));
    // No page without the engine: nothing runs, and the caller is told.
    create(main_window());
    EXPECT_FALSE(shell_.evaluate_script("main", "1"));
}

TEST_F(Win32ShellTest, MonitorsAreWholeScreensInPhysicalPixels) {
    const Rect screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    ASSERT_GT(screen.width, 0);
    EXPECT_EQ(shell_.primary_monitor(), screen);
    EXPECT_EQ(shell_.monitor_containing({10, 10}), screen);
    EXPECT_EQ(shell_.monitor_containing({screen.width - 1, screen.height - 1}), screen);
    EXPECT_EQ(shell_.monitor_containing({-20000, -20000}), std::nullopt);
}

TEST_F(Win32ShellTest, WebMessagesAreAnsweredForTheDocumentTheEngineNames) {
    create(main_window());
    create(overlay());
    const std::string call = R"({"kind":"call","id":9,"cmd":"flea_get_settings","args":{"a":1}})";

    const auto granted = message("main", origin() + "/some/page?q#f", call);
    ASSERT_EQ(granted.size(), 1u);
    EXPECT_EQ(json::parse(granted[0]), (json{{"kind", "reply"},
                                             {"id", 9},
                                             {"ok", true},
                                             {"value", {{"echo", "flea_get_settings"}}}}));
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0].window, "main");
    EXPECT_EQ(calls_[0].origin, origin());
    EXPECT_EQ(calls_[0].args, (json{{"a", 1}}));

    struct Refused {
        const char* label;
        std::string source;
        std::string error;
    };
    const Refused refused[] = {
        {"main", "https://evil.example/",
         "command not allowed from origin \"https://evil.example\""},
        {"main", origin() + ".evil.example/",
         "command not allowed from origin \"" + origin() + ".evil.example\""},
        {"main", "about:blank", "command not allowed from origin \"null\""},
        {"other", origin() + "/", "command not allowed in window \"other\""},
    };
    for (const auto& r : refused) {
        const auto reply = message(r.label, r.source, call);
        ASSERT_EQ(reply.size(), 1u) << r.source;
        EXPECT_EQ(json::parse(reply[0]),
                  (json{{"kind", "reply"}, {"id", 9}, {"ok", false}, {"error", r.error}}))
            << r.source;
    }
    EXPECT_EQ(calls_.size(), 1u);  // nothing refused reached the application

    // The shell's own commands answer too; the overlay window is granted them.
    const auto name = message("flea-overlay", origin() + "/overlay/flea",
                              R"({"kind":"call","id":1,"cmd":"shell:app.name"})");
    ASSERT_EQ(name.size(), 1u);
    EXPECT_EQ(json::parse(name[0])["value"], "Pellora");

    // Nothing to answer: a document's first notice, and messages without a call id.
    EXPECT_TRUE(message("main", origin() + "/", R"({"kind":"hello"})").empty());
    EXPECT_TRUE(message("main", origin() + "/", "not json").empty());
    EXPECT_TRUE(
        message("main", origin() + "/", R"({"kind":"call","id":4,"cmd":"c","args":[1]})").empty());
}

TEST_F(Win32ShellTest, ACallAnsweredLaterFromAnotherThreadReachesThePageOnTheLoop) {
    create(main_window());
    const auto call = [](int id, const char* cmd) {
        return json{{"kind", "call"}, {"id", id}, {"cmd", cmd}}.dump();
    };
    EXPECT_TRUE(message("main", origin() + "/", call(1, "test_later")).empty());
    ASSERT_EQ(held_.size(), 1u);
    // Meanwhile other calls are answered, and one nobody answers is settled.
    const auto now = message("main", origin() + "/", call(2, "test_now"));
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(json::parse(now[0])["id"], 2);
    const auto dropped = message("main", origin() + "/", call(3, "test_drop"));
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(json::parse(dropped[0]), (json{{"kind", "reply"},
                                             {"id", 3},
                                             {"ok", false},
                                             {"error", "the command ended without an answer"}}));

    std::thread([reply = held_.front()] {
        reply(desktop::CommandOutcome(json{{"late", true}}));
    }).join();
    held_.clear();
    // Handed to the loop, not posted from the answering thread.
    EXPECT_TRUE(posted_.empty());
    const auto later = posted_since_pump();
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(json::parse(later[0]),
              (json{{"kind", "reply"}, {"id", 1}, {"ok", true}, {"value", {{"late", true}}}}));
}

TEST_F(Win32ShellTest, TasksFromOtherThreadsRunOnTheLoopUntilItEnds) {
    config_.windows = {main_window()};
    std::vector<int> order;
    std::thread::id loop_thread;
    std::future<void> worker;
    hooks_.on_startup = [&](desktop::Shell& shell) {
        loop_thread = std::this_thread::get_id();
        worker = std::async(std::launch::async, [&shell, &order] {
            EXPECT_FALSE(shell.on_loop_thread());
            for (int i = 0; i < 50; ++i) shell.run_on_loop([&order, i] { order.push_back(i); });
            const auto seen = shell.call_on_loop([&] { return std::this_thread::get_id(); });
            const auto answer = shell.call_on_loop([&shell] { return shell.has_window("main"); });
            EXPECT_TRUE(answer);
            EXPECT_NE(seen, std::this_thread::get_id());
            // The user closes the last configured window: the loop ends.
            shell.run_on_loop([] {
                SendMessageW(FindWindowW(L"PelloraShellWindow", L"Pellora"), WM_CLOSE, 0, 0);
            });
        });
    };
    Webview2Shell shell(config_, hooks_, nullptr);
    ASSERT_TRUE(shell.run());
    worker.get();
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);

    // After the loop: tasks are dropped, so waiting callers are not left hanging.
    auto late = std::async(std::launch::async, [&shell] {
        EXPECT_THROW(shell.call_on_loop([] { return 1; }), std::future_error);
        EXPECT_FALSE(shell.emit_all("flea:hide", "null"));
    });
    late.get();
}

TEST_F(Win32ShellTest, ExitEndsTheLoopFromAnyThread) {
    config_.windows = {main_window()};
    std::future<void> worker;
    hooks_.on_startup = [&](desktop::Shell& shell) {
        worker = std::async(std::launch::async, [&shell] { shell.exit(); });
    };
    Webview2Shell shell(config_, hooks_, nullptr);
    ASSERT_TRUE(shell.run());
    worker.get();
    EXPECT_FALSE(shell.has_window("main"));
}

}  // namespace
}  // namespace pellora::platform::windows
