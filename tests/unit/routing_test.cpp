#include "flea_host/routing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "flea_host/flea_events.hpp"
#include "flea_host/flea_state.hpp"
#include "flea_host/overlay.hpp"
#include "support/fake_shell.hpp"
#include "support/flea_host_fixture.hpp"

namespace pellora::flea_host {
namespace {

using test::EmittedEvent;
using test::FakeShell;

const std::string scan_line =
    R"({"t":"scan","id":3,"text":"Salewa\nkit","confidence":87,"rect":[812,430,260,96],)"
    R"("cursor":[1000,500],"fallback":false,"source":"hover"})";
const std::string scan_payload =
    R"({"id":3,"text":"Salewa\nkit","confidence":87,"rect":[812,430,260,96],)"
    R"("cursor":[1000,500],"fallback":false,"source":"hover"})";

// The texts the pages show, written out: a changed message must fail here.
const std::string ocr_missing =
    "{\"kind\":\"ocrUnavailable\",\"message\":\"Text recognition is unavailable \xE2\x80\x94 "
    "the language data is missing.\"}";
const std::string capture_black =
    "{\"kind\":\"captureBlack\",\"message\":\"Couldn't read the screen. Set Tarkov to "
    "Borderless \xE2\x80\x94 exclusive fullscreen can't be captured.\"}";

// The reader thread's view: window work must hop to the fake's loop thread.
class RoutingTest : public ::testing::Test {
  protected:
    RoutingTest() : shell(FakeShell::Loop::own_thread) {
        shell.set_monitors({{0, 0, 1920, 1080}}, 0);
    }
    void with_settings(bool enabled) {
        wire::FleaSettings s;
        s.enabled = enabled;
        host->state().set_settings(s);
    }
    void route(const std::string& line) {
        route_helper_line(*host, line);
        shell.drain_loop();
    }
    void make_visible_overlay() {
        ASSERT_TRUE(host->overlay().ensure());
        ASSERT_TRUE(shell.call_on_loop(
            [this] { return shell.show_without_focus(desktop::overlay_window_label); }));
    }
    FakeShell shell;
    std::shared_ptr<FleaHost> host = test::make_flea_host(shell);
};

struct RouteCase {
    const char* name;
    std::string line;
    bool enabled;
    std::vector<EmittedEvent> events;
    bool overlay_visible_after;  // the overlay was shown before the line
};

TEST_F(RoutingTest, ActionTable) {
    const std::vector<RouteCase> cases = {
        {"ready without OCR",
         R"({"t":"ready","ocr":false})",
         true,
         {{"*", "flea:error", ocr_missing}},
         true},
        {"ready with OCR", R"({"t":"ready","ocr":true})", true, {}, true},
        {"black capture",
         R"({"t":"scanFailed","id":4,"reason":"black"})",
         true,
         {{"*", "flea:error", capture_black}},
         true},
        {"OCR unavailable",
         R"({"t":"scanFailed","id":4,"reason":"ocrUnavailable"})",
         false,
         {{"*", "flea:error", ocr_missing}},
         true},
        {"no tooltip hides",
         R"({"t":"scanFailed","id":4,"reason":"noTooltip"})",
         true,
         {{"flea-overlay", "flea:hide", "null", true}},
         false},
        {"no tooltip hides while disabled",
         R"({"t":"scanFailed","id":4,"reason":"noTooltip"})",
         false,
         {{"flea-overlay", "flea:hide", "null", true}},
         false},
        {"capture failure hides",
         R"({"t":"scanFailed","id":9,"reason":"captureFailed"})",
         true,
         {{"flea-overlay", "flea:hide", "null", true}},
         false},
        {"hover leave hides",
         R"({"t":"hoverLeave"})",
         true,
         {{"flea-overlay", "flea:hide", "null", true}},
         false},
        {"tally",
         R"({"t":"tally","action":"removeCheapest"})",
         false,
         {{"flea-overlay", "flea:tally", R"({"action":"removeCheapest"})"}},
         true},
        {"cycle", R"({"t":"cycle"})", false, {{"flea-overlay", "flea:cycle", "null"}}, true},
        {"chord",
         "toggle B +7",
         false,
         {{"*", "hotkey:chord", R"({"kind":"toggle","letter":"B","number":7})"}},
         true},
        {"unknown chord", "press B", true, {}, true},
        {"JSON after a space is a chord line", R"( {"t":"hoverLeave"})", true, {}, true},
        {"empty line", "", true, {}, true},
        {"scan while disabled is dropped", scan_line, false, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        with_settings(c.enabled);
        make_visible_overlay();
        shell.clear_events();
        route(c.line);
        EXPECT_EQ(shell.events(), c.events);
        ASSERT_TRUE(shell.window(desktop::overlay_window_label));
        EXPECT_EQ(shell.window(desktop::overlay_window_label)->visible, c.overlay_visible_after);
    }
    EXPECT_EQ(shell.off_loop_operations(), 0);
}

TEST_F(RoutingTest, ScanShowsThePlacedOverlayThenEmitsToItOnly) {
    with_settings(true);
    route(scan_line);
    const auto w = shell.window(desktop::overlay_window_label);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->visible);
    EXPECT_TRUE(w->always_on_top);
    EXPECT_TRUE(w->click_through);
    EXPECT_EQ(w->position, (Point{1036, 536}));
    EXPECT_EQ(shell.events(),
              (std::vector<EmittedEvent>{{"flea-overlay", "flea:scan", scan_payload, true}}));
    // The order of the placement steps, ending with the raise.
    std::vector<std::string> steps;
    for (const auto& op : shell.operations()) {
        if (op.rfind("has_window", 0) != 0) steps.push_back(op);
    }
    const std::vector<std::string> expected = {"create_window flea-overlay",
                                               "set_click_through flea-overlay",
                                               "inner_size_physical flea-overlay",
                                               "monitor_containing ",
                                               "primary_monitor ",
                                               "move_physical flea-overlay",
                                               "show_without_focus flea-overlay",
                                               "set_always_on_top flea-overlay"};
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(shell.off_loop_operations(), 0);
}

TEST_F(RoutingTest, ScanWhileDisabledLeavesTheWindowAbsent) {
    with_settings(false);
    route(scan_line);
    EXPECT_FALSE(shell.window(desktop::overlay_window_label));
    EXPECT_TRUE(shell.events().empty());
}

TEST_F(RoutingTest, ScanWithoutRegisteredStateIsDropped) {
    route(scan_line);
    EXPECT_FALSE(shell.window(desktop::overlay_window_label));
    EXPECT_TRUE(shell.events().empty());
}

TEST_F(RoutingTest, FailedPlacementSendsNoScan) {
    with_settings(true);
    shell.set_failure("show_without_focus", "display gone");
    testing::internal::CaptureStderr();
    route(scan_line);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "flea: cannot show overlay: display gone\n");
    EXPECT_TRUE(shell.events().empty());
    // Steps already done stay done: the window moved but is still hidden.
    const auto w = shell.window(desktop::overlay_window_label);
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->visible);
    EXPECT_EQ(w->position, (Point{1036, 536}));
}

TEST_F(RoutingTest, UnparsableLineIsReportedAndTheNextOneHandled) {
    with_settings(true);
    testing::internal::CaptureStderr();
    route("{garbage");
    route(R"({"t":"cycle"})");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("flea: unparsable helper message: ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    EXPECT_GT(err.size(), std::string("flea: unparsable helper message: \n").size());
    EXPECT_EQ(shell.events(), (std::vector<EmittedEvent>{{"flea-overlay", "flea:cycle", "null"}}));
}

TEST_F(RoutingTest, FailedChordEmitIsReported) {
    shell.set_failure("emit_all", "no pages");
    testing::internal::CaptureStderr();
    route("focus Q");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "hotkey: failed to emit hotkey:chord: no pages\n");
}

TEST_F(RoutingTest, FailedOtherEmitsAreQuiet) {
    with_settings(true);
    shell.set_failure("emit_all", "no pages");
    shell.set_failure("emit_to", "no pages");
    testing::internal::CaptureStderr();
    route(R"({"t":"ready","ocr":false})");
    route(R"({"t":"tally","action":"add"})");
    route(R"({"t":"hoverLeave"})");
    route(scan_line);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The placement itself still happened.
    ASSERT_TRUE(shell.window(desktop::overlay_window_label));
    EXPECT_TRUE(shell.window(desktop::overlay_window_label)->visible);
}

}  // namespace
}  // namespace pellora::flea_host
