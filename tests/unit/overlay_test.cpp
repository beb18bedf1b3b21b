#include "flea_host/overlay.hpp"

#include <gtest/gtest.h>

#include "flea_host/flea_events.hpp"
#include "flea_host/overlay_placement.hpp"
#include "support/fake_shell.hpp"
#include "support/flea_host_fixture.hpp"

namespace pellora::flea_host {
namespace {

using test::FakeShell;

TEST(OverlayWindowOptions, TheWindowTable) {
    const auto o = overlay_window_options("http://localhost:3000");
    EXPECT_EQ(o.label, "flea-overlay");
    EXPECT_EQ(o.url, "http://localhost:3000/overlay/flea");
    EXPECT_EQ(overlay_window_options("https://example.test/").url,
              "https://example.test/overlay/flea");
    EXPECT_EQ(o.title, "Pellora flea tooltip");
    EXPECT_EQ(o.width, 380);
    EXPECT_EQ(o.height, 200);
    EXPECT_EQ(o.position, (Point{-10000, -10000}));
    EXPECT_FALSE(o.visible);
    EXPECT_FALSE(o.decorations);
    EXPECT_FALSE(o.shadow);
    EXPECT_TRUE(o.transparent);
    EXPECT_TRUE(o.always_on_top);
    EXPECT_TRUE(o.skip_taskbar);
    EXPECT_FALSE(o.resizable);
    EXPECT_FALSE(o.minimizable);
    EXPECT_FALSE(o.maximizable);
    EXPECT_FALSE(o.closable);
    EXPECT_FALSE(o.focused);
    EXPECT_FALSE(o.focusable);
    EXPECT_FALSE(o.context_menu);
}

class OverlayTest : public ::testing::Test {
  protected:
    // Called from the test thread, which is not the fake's loop thread.
    OverlayTest() : shell(FakeShell::Loop::own_thread) {}
    ~OverlayTest() override { EXPECT_EQ(shell.off_loop_operations(), 0); }
    FakeShell shell;
    std::shared_ptr<FleaHost> host = test::make_flea_host(shell);
};

TEST_F(OverlayTest, EnsureCreatesOnceWithClickThroughAndTheRegisteredOrigin) {
    EXPECT_TRUE(host->overlay().ensure());
    EXPECT_TRUE(host->overlay().ensure());
    const auto w = shell.window(desktop::overlay_window_label);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->options.url, "http://127.0.0.1:4321/overlay/flea");
    EXPECT_TRUE(w->click_through);
    EXPECT_FALSE(w->visible);
    const auto ops = shell.operations();
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "create_window flea-overlay"), 1);
}

TEST_F(OverlayTest, ClickThroughFailureIsReturnedButTheWindowStays) {
    shell.set_failure("set_click_through", "no input shape");
    const auto failed = host->overlay().ensure();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "no input shape");
    shell.clear_failure("set_click_through");
    EXPECT_TRUE(host->overlay().ensure());  // found, not built again
    EXPECT_TRUE(shell.window(desktop::overlay_window_label));
}

TEST_F(OverlayTest, ShowStopsAtTheFirstFailingStep) {
    const char* steps[] = {"create_window", "set_click_through",  "inner_size_physical",
                           "move_physical", "show_without_focus", "set_always_on_top"};
    for (const char* step : steps) {
        SCOPED_TRACE(step);
        FakeShell fresh(FakeShell::Loop::own_thread);
        fresh.set_failure(step, std::string("failed: ") + step);
        const auto shown =
            test::make_flea_host(fresh)->overlay().show_for_scan({10, 10}, wire::FleaSettings{});
        ASSERT_FALSE(shown);
        if (std::string(step) == "inner_size_physical") {
            EXPECT_EQ(shown.error(), "cannot read the overlay's size");
        } else {
            EXPECT_EQ(shown.error(), std::string("failed: ") + step);
        }
        const auto ops = fresh.operations();
        const bool made_visible =
            std::count(ops.begin(), ops.end(), "show_without_focus flea-overlay");
        EXPECT_EQ(made_visible, std::string(step) == "show_without_focus" ||
                                    std::string(step) == "set_always_on_top");
    }
}

TEST_F(OverlayTest, PlacementUsesPhysicalSizeAndTheRightMonitor) {
    struct Case {
        const char* name;
        std::vector<Rect> monitors;
        std::optional<std::size_t> primary;
        Point cursor;
        Point expected;
    };
    const std::vector<Case> cases = {
        // 380x200 logical at scale 2 is 760x400 physical: the flips use that.
        {"containing monitor", {{0, 0, 3840, 2160}}, 0, {3200, 1800}, {2422, 1382}},
        {"left of the primary",
         {{0, 0, 3840, 2160}, {-1920, 0, 1920, 1080}},
         0,
         {-1000, 100},
         {-964, 136}},
        {"outside every monitor: the primary", {{0, 0, 3840, 2160}}, 0, {5000, 100}, {3072, 136}},
        {"no monitor at all", {}, std::nullopt, {5000, 100}, {5036, 136}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeShell hidpi(FakeShell::Loop::own_thread, 2);
        hidpi.set_monitors(c.monitors, c.primary);
        ASSERT_TRUE(
            test::make_flea_host(hidpi)->overlay().show_for_scan(c.cursor, wire::FleaSettings{}));
        const auto w = hidpi.window(desktop::overlay_window_label);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->position, c.expected);
        EXPECT_TRUE(w->visible);
        EXPECT_TRUE(w->always_on_top);
    }
}

TEST_F(OverlayTest, HideEmitsThenHidesAndWorksWithoutAWindow) {
    host->overlay().hide();
    shell.drain_loop();
    EXPECT_EQ(shell.events(),
              (std::vector<test::EmittedEvent>{{"flea-overlay", "flea:hide", "null", true}}));

    ASSERT_TRUE(host->overlay().show_for_scan({10, 10}, wire::FleaSettings{}));
    ASSERT_TRUE(shell.window(desktop::overlay_window_label)->visible);
    host->overlay().hide();
    shell.drain_loop();
    const auto w = shell.window(desktop::overlay_window_label);
    EXPECT_FALSE(w->visible);
    EXPECT_TRUE(w->click_through);
    EXPECT_EQ(shell.events().size(), 2u);
}

TEST_F(OverlayTest, DestroyThenEnsureGivesAFreshWindow) {
    ASSERT_TRUE(host->overlay().show_for_scan({500, 500}, wire::FleaSettings{}));
    ASSERT_TRUE(host->overlay().set_interactive(true));
    host->overlay().destroy();
    EXPECT_FALSE(shell.window(desktop::overlay_window_label));
    host->overlay().destroy();  // nothing to destroy: no failure
    ASSERT_TRUE(host->overlay().ensure());
    const auto w = shell.window(desktop::overlay_window_label);
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->visible);
    EXPECT_TRUE(w->click_through);
    EXPECT_EQ(w->position, (Point{-10000, -10000}));
}

TEST_F(OverlayTest, ResizeTable) {
    struct Case {
        std::uint32_t width, height;
        desktop::Size expected;
    };
    const Case cases[] = {{50, 5000, {120, 1200}},
                          {300, 200, {300, 200}},
                          {0, 0, {120, 60}},
                          {1200, 60, {1200, 60}},
                          {4294967295u, 4294967295u, {1200, 1200}}};
    ASSERT_TRUE(host->overlay().ensure());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const auto out = host->overlay().resize("flea-overlay", c.width, c.height);
        ASSERT_TRUE(out) << out.error();
        EXPECT_EQ(shell.window(desktop::overlay_window_label)->logical_size, c.expected);
    }
    // Resizing does not move the window.
    EXPECT_EQ(shell.window(desktop::overlay_window_label)->position, (Point{-10000, -10000}));
}

// The page resizes the overlay to fit the item after it is shown: near an edge
// of its monitor the larger card is placed again, by the same rules, for the
// same cursor and settings, and lies inside that monitor.
TEST_F(OverlayTest, AResizedOverlayIsPlacedAgainInsideItsMonitor) {
    struct Case {
        const char* edge;
        Point cursor;
        wire::OverlayAnchor anchor;
    };
    const Case cases[] = {
        {"right", {1900, 500}, wire::OverlayAnchor::cursor},
        {"bottom", {900, 1070}, wire::OverlayAnchor::cursor},
        {"bottom right corner", {1915, 1075}, wire::OverlayAnchor::cursor},
        {"left, on the second monitor", {1925, 300}, wire::OverlayAnchor::cursor},
        {"top right anchor", {100, 100}, wire::OverlayAnchor::top_right},
        {"bottom right anchor", {100, 100}, wire::OverlayAnchor::bottom_right},
    };
    const std::vector<Rect> monitors{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edge);
        for (const int scale : {1, 2}) {
            SCOPED_TRACE(scale);
            FakeShell fresh(FakeShell::Loop::own_thread, scale);
            fresh.set_monitors(monitors, 0);
            auto fresh_host = test::make_flea_host(fresh);
            wire::FleaSettings settings;
            settings.anchor = c.anchor;
            ASSERT_TRUE(fresh_host->overlay().show_for_scan(c.cursor, settings));
            const desktop::Size card{500, 420};
            ASSERT_TRUE(fresh_host->overlay().resize("flea-overlay", card.width, card.height));
            const auto w = fresh.window(desktop::overlay_window_label);
            ASSERT_TRUE(w);
            const Rect monitor = c.cursor.x < 1920 ? monitors[0] : monitors[1];
            // Where the rules place a card of that size for this cursor.
            const Point expected = place_overlay(
                c.cursor, {card.width * scale, card.height * scale}, monitor, c.anchor, 18, 18);
            EXPECT_EQ(w->position, expected);
            EXPECT_GE(w->position.x, monitor.x);
            EXPECT_GE(w->position.y, monitor.y);
            EXPECT_LE(w->position.x + card.width * scale, monitor.x + monitor.width);
            EXPECT_LE(w->position.y + card.height * scale, monitor.y + monitor.height);
        }
    }
}

TEST_F(OverlayTest, AResizeBeforeAnyScanOrAfterADestroyMovesNothing) {
    ASSERT_TRUE(host->overlay().ensure());
    ASSERT_TRUE(host->overlay().resize("flea-overlay", 500, 400));
    EXPECT_EQ(shell.window(desktop::overlay_window_label)->position, (Point{-10000, -10000}));

    ASSERT_TRUE(host->overlay().show_for_scan({10, 10}, wire::FleaSettings{}));
    host->overlay().destroy();
    ASSERT_TRUE(host->overlay().ensure());
    ASSERT_TRUE(host->overlay().resize("flea-overlay", 300, 200));
    EXPECT_EQ(shell.window(desktop::overlay_window_label)->position, (Point{-10000, -10000}));
}

TEST_F(OverlayTest, ResizeByAnotherWindowOrWithoutOverlay) {
    const auto absent = host->overlay().resize("main", 300, 200);
    ASSERT_TRUE(absent) << absent.error();
    EXPECT_FALSE(shell.window(desktop::overlay_window_label));

    ASSERT_TRUE(host->overlay().ensure());
    const auto refused = host->overlay().resize("main", 300, 200);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "only the overlay may resize itself");
    EXPECT_EQ(shell.window(desktop::overlay_window_label)->logical_size, (desktop::Size{380, 200}));

    shell.set_failure("set_inner_size_logical", "window gone");
    const auto failed = host->overlay().resize("flea-overlay", 300, 200);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "window gone");
}

TEST_F(OverlayTest, SetInteractive) {
    EXPECT_TRUE(host->overlay().set_interactive(true));
    EXPECT_FALSE(shell.window(desktop::overlay_window_label));

    ASSERT_TRUE(host->overlay().ensure());
    ASSERT_TRUE(host->overlay().set_interactive(true));
    EXPECT_FALSE(shell.window(desktop::overlay_window_label)->click_through);
    ASSERT_TRUE(host->overlay().set_interactive(false));
    EXPECT_TRUE(shell.window(desktop::overlay_window_label)->click_through);

    shell.set_failure("set_click_through", "no input shape");
    const auto failed = host->overlay().set_interactive(true);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "no input shape");
}

}  // namespace
}  // namespace pellora::flea_host
