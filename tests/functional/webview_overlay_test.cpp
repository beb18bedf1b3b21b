// The overlay-style window on X11: what the window manager and the X server
// see of it, and that clicks pass through it and focus stays where it was.
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "flea_host/overlay.hpp"
#include "functional/webview_harness.hpp"
#include "support/eventually.hpp"
#include "support/page_server.hpp"

// After everything else: Xlib's macros (None, Status) clash with later headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>
#include "support/x11_probe.hpp"

namespace pellora::test {
namespace {

constexpr const char* overlay_title = "Pellora flea tooltip";

// The product's own overlay window, on a test page instead of the overlay page.
desktop::WindowOptions overlay_options(const std::string& url) {
    desktop::WindowOptions o = flea_host::overlay_window_options("http://unused.invalid");
    o.url = url;
    return o;
}

class X {
  public:
    Display* d() const { return d_.get(); }
    Window root() const { return DefaultRootWindow(d()); }

    std::vector<Window> stacking() const { return x11::top_level_windows(d()); }
    Window find_titled(const char* title) const { return x11::window_titled(d(), title); }
    int map_state(Window w) const {
        XWindowAttributes a{};
        XGetWindowAttributes(d(), w, &a);
        return a.map_state;
    }
    std::vector<Atom> atoms(Window w, const char* property) const {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(d(), w, XInternAtom(d(), property, False), 0, 64, False, XA_ATOM, &type,
                           &format, &count, &after, &data);
        std::vector<Atom> out;
        if (data && format == 32) {
            const auto* list = reinterpret_cast<const Atom*>(data);
            out.assign(list, list + count);
        }
        if (data) XFree(data);
        return out;
    }
    bool has_atom(Window w, const char* property, const char* atom) const {
        const auto list = atoms(w, property);
        return std::ranges::find(list, XInternAtom(d(), atom, False)) != list.end();
    }
    int input_rectangles(Window w) const {
        int count = -1, ordering = 0;
        XRectangle* rects = XShapeGetRectangles(d(), w, ShapeInput, &count, &ordering);
        if (rects) XFree(rects);
        return count;
    }
    Window child_under_pointer() const {
        Window root_return = 0, child = 0;
        int rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned mask = 0;
        XQueryPointer(d(), root(), &root_return, &child, &rx, &ry, &wx, &wy, &mask);
        return child;
    }
    Point origin(Window w) const {
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(d(), w, root(), 0, 0, &x, &y, &child);
        return {x, y};
    }

  private:
    x11::DisplayPtr d_ = x11::open_display();
};

TEST(WebviewOverlay, TransparentKeepAboveClickThroughWindowThatNeverTakesFocus) {
    prepare_webview_environment();
    PageServer site;
    site.write_page("plain.html", "<!doctype html><body style='background:transparent'>overlay");
    const auto config = main_page_config(site, "plain.html");
    desktop::ShellHooks hooks;
    hooks.on_startup = [&](desktop::Shell& shell) {
        ASSERT_TRUE(shell.create_window(overlay_options(site.origin() + "/plain.html")));
        EXPECT_FALSE(shell.create_window(overlay_options(site.origin() + "/plain.html")));
        ASSERT_TRUE(shell.set_click_through("flea-overlay", true));
    };

    run_shell(config, hooks, [&](desktop::Shell& shell) {
        X x;
        ASSERT_TRUE(x.d());
        // A window below, holding the input focus, that records clicks.
        const Window below =
            XCreateSimpleWindow(x.d(), x.root(), 100, 100, 600, 400, 0, 0, 0xffffff);
        XSelectInput(x.d(), below, ButtonPressMask);
        XMapWindow(x.d(), below);
        XSync(x.d(), False);
        ASSERT_TRUE(eventually([&] { return x.map_state(below) == IsViewable; }));
        XSetInputFocus(x.d(), below, RevertToParent, CurrentTime);
        XSync(x.d(), False);

        const auto on_loop = [&](auto f) { return shell.call_on_loop(f); };
        EXPECT_EQ(on_loop([&] { return shell.inner_size_physical("flea-overlay"); }),
                  (desktop::Size{380, 200}));
        EXPECT_TRUE(on_loop([&] { return shell.move_physical("flea-overlay", {150, 150}); }));
        EXPECT_TRUE(on_loop([&] { return shell.show_without_focus("flea-overlay"); }));
        EXPECT_TRUE(on_loop([&] { return shell.set_always_on_top("flea-overlay", true); }));

        Window overlay = 0;
        ASSERT_TRUE(eventually([&] {
            overlay = x.find_titled(overlay_title);
            return overlay && x.map_state(overlay) == IsViewable;
        }));
        XWindowAttributes attributes{};
        XGetWindowAttributes(x.d(), overlay, &attributes);
        EXPECT_EQ(attributes.depth, 32);  // an RGBA visual
        EXPECT_TRUE(eventually([&] { return x.origin(overlay) == Point{150, 150}; }));
        for (const char* state :
             {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"})
            EXPECT_TRUE(x.has_atom(overlay, "_NET_WM_STATE", state)) << state;
        std::unique_ptr<XWMHints, int (*)(void*)> hints(XGetWMHints(x.d(), overlay), XFree);
        ASSERT_TRUE(hints);
        EXPECT_TRUE(hints->flags & InputHint);
        EXPECT_FALSE(hints->input);
        EXPECT_EQ(x.input_rectangles(overlay), 0);

        Window focus = 0;
        int revert = 0;
        XGetInputFocus(x.d(), &focus, &revert);
        EXPECT_EQ(focus, below);
        const auto order = x.stacking();
        EXPECT_GT(std::ranges::find(order, overlay) - order.begin(),
                  std::ranges::find(order, below) - order.begin());

        // A real click at the overlay lands on the window below it.
        XTestFakeMotionEvent(x.d(), -1, 250, 250, CurrentTime);
        XTestFakeButtonEvent(x.d(), 1, True, CurrentTime);
        XTestFakeButtonEvent(x.d(), 1, False, CurrentTime);
        XSync(x.d(), False);
        XEvent event{};
        EXPECT_TRUE(eventually(
            [&] { return XCheckTypedWindowEvent(x.d(), below, ButtonPress, &event) == True; }));
        EXPECT_EQ(x.child_under_pointer(), below);

        // Interactive again: the overlay takes the pointer; then through once more.
        EXPECT_TRUE(on_loop([&] { return shell.set_click_through("flea-overlay", false); }));
        EXPECT_TRUE(eventually([&] { return x.child_under_pointer() == overlay; }));
        EXPECT_GE(x.input_rectangles(overlay), 1);
        EXPECT_TRUE(on_loop([&] { return shell.set_click_through("flea-overlay", true); }));
        EXPECT_TRUE(eventually([&] { return x.child_under_pointer() == below; }));

        EXPECT_TRUE(on_loop([&] { return shell.hide("flea-overlay"); }));
        EXPECT_TRUE(eventually([&] { return x.map_state(overlay) == IsUnmapped; }));
        EXPECT_TRUE(on_loop([&] {
            return shell.set_inner_size_logical("flea-overlay", {300, 150});
        }));
        EXPECT_TRUE(on_loop([&] { return shell.show_without_focus("flea-overlay"); }));
        EXPECT_TRUE(eventually([&] {
            return on_loop([&] { return shell.inner_size_physical("flea-overlay"); }) ==
                   desktop::Size{300, 150};
        }));
        EXPECT_EQ(on_loop([&] { return shell.inner_size_physical("flea-overlay"); }),
                  (desktop::Size{300, 150}));
        XWindowAttributes resized{};
        XGetWindowAttributes(x.d(), overlay, &resized);
        EXPECT_EQ(resized.width, 300);
        EXPECT_EQ(resized.height, 150);
        EXPECT_EQ(x.input_rectangles(overlay), 0);  // still click-through after hide and show

        const auto overlay_size = [&] {
            XWindowAttributes now{};
            XGetWindowAttributes(x.d(), overlay, &now);
            return now.map_state == IsViewable ? desktop::Size{now.width, now.height}
                                               : desktop::Size{};
        };
        // The page fits the window to its card while it is shown, smaller and larger.
        for (const desktop::Size size : {desktop::Size{265, 109}, desktop::Size{410, 230}}) {
            EXPECT_TRUE(
                on_loop([&] { return shell.set_inner_size_logical("flea-overlay", size); }));
            EXPECT_TRUE(eventually([&] { return overlay_size() == size; }))
                << size.width << "x" << size.height;
        }
        // It keeps that size when it is hidden and shown for the next scan.
        EXPECT_TRUE(on_loop([&] { return shell.hide("flea-overlay"); }));
        EXPECT_TRUE(eventually([&] { return x.map_state(overlay) == IsUnmapped; }));
        EXPECT_TRUE(on_loop([&] { return shell.show_without_focus("flea-overlay"); }));
        EXPECT_TRUE(eventually([&] { return overlay_size() == desktop::Size{410, 230}; }));
        // A page asks for its size at once after the window is shown for a scan.
        EXPECT_TRUE(on_loop([&] { return shell.hide("flea-overlay"); }));
        EXPECT_TRUE(on_loop([&]() -> Result<> {
            if (auto shown = shell.show_without_focus("flea-overlay"); !shown) return shown;
            const auto given = shell.set_inner_size_logical("flea-overlay", {293, 109});
            if (!given) return fail(given.error());
            EXPECT_EQ(*given, (desktop::Size{293, 109}));
            return {};
        }));
        EXPECT_TRUE(eventually([&] { return overlay_size() == desktop::Size{293, 109}; }));
        // Whatever its size, a person cannot resize it.
        XSizeHints size_hints{};
        long supplied = 0;
        ASSERT_TRUE(XGetWMNormalHints(x.d(), overlay, &size_hints, &supplied));
        EXPECT_EQ(size_hints.flags & (PMinSize | PMaxSize), PMinSize | PMaxSize);
        EXPECT_EQ((desktop::Size{size_hints.min_width, size_hints.min_height}),
                  (desktop::Size{293, 109}));
        EXPECT_EQ((desktop::Size{size_hints.max_width, size_hints.max_height}),
                  (desktop::Size{293, 109}));

        EXPECT_EQ(on_loop([&] {
                      return shell.monitor_containing({10, 10});
                  }),
                  (Rect{0, 0, 1280, 1024}));
        EXPECT_EQ(on_loop([&] { return shell.monitor_containing({5000, 5000}); }), std::nullopt);
        EXPECT_TRUE(on_loop([&] { return shell.primary_monitor().has_value(); }));

        EXPECT_TRUE(on_loop([&] { return shell.destroy_window("flea-overlay"); }));
        EXPECT_FALSE(on_loop([&] { return shell.has_window("flea-overlay"); }));
        EXPECT_TRUE(eventually([&] { return x.find_titled(overlay_title) == 0; }));
        EXPECT_FALSE(on_loop([&] { return shell.hide("flea-overlay"); }));
        XDestroyWindow(x.d(), below);
        XSync(x.d(), False);
    });
}

// A right click on an ordinary window opens the engine's menu (copy, paste, ...);
// on the overlay, even while it takes clicks, nothing opens.
TEST(WebviewOverlay, TheOverlayOpensNoMenuOnARightClick) {
    prepare_webview_environment();
    PageServer site;
    site.write_page("plain.html", "<!doctype html><body style='margin:0'><p>some text</p>");
    auto config = main_page_config(site, "plain.html");
    config.windows[0].position = Point{0, 0};
    desktop::ShellHooks hooks;
    hooks.on_startup = [&](desktop::Shell& shell) {
        ASSERT_TRUE(shell.create_window(overlay_options(site.origin() + "/plain.html")));
    };

    run_shell(config, hooks, [&](desktop::Shell& shell) {
        X x;
        ASSERT_TRUE(x.d());
        const auto on_loop = [&](auto f) { return shell.call_on_loop(f); };
        // Menus are windows of their own, mapped above everything.
        const auto menus = [&] {
            int count = 0;
            for (const Window w : x.stacking()) {
                XWindowAttributes a{};
                count += XGetWindowAttributes(x.d(), w, &a) && a.override_redirect &&
                         a.map_state == IsViewable;
            }
            return count;
        };
        const auto right_click = [&](int px, int py) {
            XTestFakeMotionEvent(x.d(), -1, px, py, CurrentTime);
            XTestFakeButtonEvent(x.d(), 3, True, CurrentTime);
            XTestFakeButtonEvent(x.d(), 3, False, CurrentTime);
            XSync(x.d(), False);
        };
        Window main = 0;
        ASSERT_TRUE(eventually([&] {
            main = x.find_titled("Pellora test main");
            return main && x.map_state(main) == IsViewable;
        }));
        // The page has painted once its text can be found from the shell.
        ASSERT_TRUE(eventually([&] {
            return on_loop(
                       [&] { return shell.evaluate_script("main", "fetch('/report/ready')"); }) &&
                   site.wait_report("ready", std::chrono::milliseconds(500));
        }));
        const int before = menus();
        right_click(60, 20);
        ASSERT_TRUE(eventually([&] { return menus() > before; })) << "no menu on main";
        XTestFakeKeyEvent(x.d(), XKeysymToKeycode(x.d(), XK_Escape), True, CurrentTime);
        XTestFakeKeyEvent(x.d(), XKeysymToKeycode(x.d(), XK_Escape), False, CurrentTime);
        XSync(x.d(), False);
        ASSERT_TRUE(eventually([&] { return menus() == before; }));

        EXPECT_TRUE(on_loop([&] { return shell.move_physical("flea-overlay", {500, 100}); }));
        EXPECT_TRUE(on_loop([&] { return shell.show_without_focus("flea-overlay"); }));
        EXPECT_TRUE(on_loop([&] { return shell.set_click_through("flea-overlay", false); }));
        const Window overlay = x.find_titled(overlay_title);
        ASSERT_TRUE(eventually([&] { return overlay && x.map_state(overlay) == IsViewable; }));
        ASSERT_TRUE(eventually([&] {
            XTestFakeMotionEvent(x.d(), -1, 560, 120, CurrentTime);
            XSync(x.d(), False);
            return x.child_under_pointer() == overlay;
        }));
        right_click(560, 120);
        // As long as the menu above took to open, and more.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        EXPECT_EQ(menus(), before);
    });
}

}  // namespace
}  // namespace pellora::test
