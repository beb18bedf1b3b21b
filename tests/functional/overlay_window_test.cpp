// The flea host in the real shell under Xvfb, fed by the scripted stand-in
// helper: placement, focus, event targets, hiding and the helper's end.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "flea_host/overlay.hpp"
#include "flea_host/supervisor.hpp"
#include "platform/helper_spawn.hpp"
#include "support/child_process.hpp"
#include "support/eventually.hpp"
#include "support/files.hpp"
#include "support/scratch_dir.hpp"
#include "support/webview_environment.hpp"
#include "support/xvfb.hpp"
#include "webview/webview_shell.hpp"

// Last: Xlib's macros (Status, None, Bool) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>
#include "support/x11_probe.hpp"

namespace pellora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::eventually;

const fs::path scripted_helper = fs::path(PELLORA_BINARY_DIR) / "tools" / "scripted_helper";

// Serves the two pages as HTML and collects their "/report/<text>" calls.
const char* server_py = R"PY(
import http.server, sys, threading, urllib.parse
lock = threading.Lock()
pages = {"/main.html": sys.argv[1], "/overlay/flea": sys.argv[2]}
class H(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if self.path.startswith("/report/"):
            line = "REPORT " + urllib.parse.unquote(self.path[8:]).replace("\n", " ") + "\n"
            with lock:  # one whole line per report, whatever the threads do
                sys.stdout.write(line)
                sys.stdout.flush()
            self.send_response(204)
            self.end_headers()
            return
        body = pages.get(self.path)
        if body is None:
            self.send_response(404)
            self.end_headers()
            return
        data = body.encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(data)
    def log_message(self, *a):
        pass
s = http.server.ThreadingHTTPServer(("127.0.0.1", 0), H)
print("PORT %d" % s.server_address[1], flush=True)
s.serve_forever()
)PY";

std::string page(const std::string& tag) {
    return "<!doctype html><body style='background:transparent'><script>const T='" + tag +
           R"(';
// One report after another: the test reasons about their order.
let reported = Promise.resolve();
function report(t) {
  reported = reported.then(() => fetch('/report/' + encodeURIComponent(t))).catch(() => {});
}
const P = window.__PELLORA__;
Promise.all(['flea:scan', 'flea:hide', 'flea:error', 'hotkey:chord'].map(name =>
    P.event.listen(name, e => report(T + ' ' + name + ' ' + JSON.stringify(e.payload)))))
  .then(() => report(T + ' ready'));
let clicks = 0;
document.addEventListener('mousedown', e => report(T + ' click ' + (++clicks)));
</script>)";
}

class Pages {
  public:
    Pages() : server_({"/usr/bin/python3", "-c", server_py, page("main"), page("overlay")}) {
        const auto port = server_.read_line(20s);
        if (!port || !port->starts_with("PORT ")) throw std::runtime_error("no page server");
        origin_ = "http://127.0.0.1:" + port->substr(5);
        reader_ = std::thread([this] {
            while (auto line = server_.read_line(std::chrono::hours(1))) {
                if (line->empty()) break;
                std::lock_guard lock(mutex_);
                reports_.push_back(line->substr(7));
                cv_.notify_all();
            }
        });
    }
    ~Pages() {
        server_.kill_now();
        reader_.join();
    }
    const std::string& origin() const { return origin_; }
    bool wait_for(const std::string& report, std::chrono::seconds timeout = 20s) {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, timeout, [&] { return count_locked(report) > 0; });
    }
    bool wait_prefix(const std::string& prefix, std::chrono::seconds timeout = 20s) {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, timeout, [&] {
            return std::ranges::any_of(reports_, [&](auto& r) { return r.starts_with(prefix); });
        });
    }
    // What follows `prefix` in the first report starting with it.
    std::string payload_of(const std::string& prefix) {
        std::lock_guard lock(mutex_);
        for (auto& r : reports_) {
            if (r.starts_with(prefix)) return r.substr(prefix.size());
        }
        return "";
    }
    std::string all() {
        std::lock_guard lock(mutex_);
        std::string out;
        for (auto& r : reports_) out += r + "\n";
        return out;
    }
    int count_prefix(const std::string& prefix) {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (auto& r : reports_) n += r.starts_with(prefix);
        return n;
    }

  private:
    int count_locked(const std::string& report) {
        int n = 0;
        for (auto& r : reports_) n += r == report;
        return n;
    }
    test::ChildProcess server_;
    std::string origin_;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<std::string> reports_;
};

// The test's own look at the X server.
class XView {
  public:
    Window find(const std::string& title) { return test::x11::window_titled(dpy_, title); }
    bool viewable(Window w) { return test::x11::viewable(dpy_, w); }
    std::pair<int, int> size(Window w) {
        XWindowAttributes a{};
        XGetWindowAttributes(dpy_, w, &a);
        return {a.width, a.height};
    }
    Point position(Window w) {
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(dpy_, w, DefaultRootWindow(dpy_), 0, 0, &x, &y, &child);
        return {x, y};
    }
    int input_rectangles(Window w) {
        int count = -1, ordering = 0;
        XRectangle* r = XShapeGetRectangles(dpy_, w, ShapeInput, &count, &ordering);
        if (r) XFree(r);
        return count;
    }
    // A real button press at (x, y) through XTEST.
    void click(int x, int y) {
        XTestFakeMotionEvent(dpy_, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(dpy_, 1, True, CurrentTime);
        XTestFakeButtonEvent(dpy_, 1, False, CurrentTime);
        XSync(dpy_, False);
    }
    Window focus() {
        Window w = 0;
        int revert = 0;
        XGetInputFocus(dpy_, &w, &revert);
        return w;
    }
    Display* display() { return dpy_; }

  private:
    test::x11::DisplayPtr owned_ = test::x11::open_display();
    Display* dpy_ = owned_.get();
};

const char* scan_at(int id, int x, int y) {
    static thread_local std::string line;
    line = R"({"t":"scan","id":)" + std::to_string(id) +
           R"(,"text":"Salewa first aid kit","confidence":88,"rect":[10,20,300,90],"cursor":[)" +
           std::to_string(x) + "," + std::to_string(y) + R"(],"fallback":false,"source":"hotkey"})";
    return line.c_str();
}

TEST(OverlayWindow, ScanResultsShowPlaceAndHideTheOverlayAndTheHelperEndIsReportedOnce) {
    const test::ScratchDir scratch("overlay");
    const fs::path home = scratch.path();
    test::use_webview_home(home);
    test::Xvfb xvfb("1280x1024x24");  // exports DISPLAY
    Pages pages;

    const fs::path record = home / "received";
    const fs::path pid_file = home / "pid";
    const fs::path script = home / "script";
    {
        std::ofstream s(script);
        const char* wait = "@wait {\"t\":\"scan\"}\n";
        s << wait << scan_at(1, 300, 300) << "\nfocus A\n"
          << wait << R"({"t":"scanFailed","id":2,"reason":"black"})"
          << "\nall B\n"
          << wait << R"({"t":"hoverLeave"})"
          << "\nall C\n"
          << wait << scan_at(4, 1000, 500) << "\nall D\n"
          << wait << R"({"t":"scanFailed","id":5,"reason":"noTooltip"})"
          << "\nall E\n";
    }
    ::setenv("PELLORA_SCRIPTED_RECORD", record.c_str(), 1);
    ::setenv("PELLORA_SCRIPTED_PID_FILE", pid_file.c_str(), 1);
    ::setenv("PELLORA_SCRIPTED_SCRIPT", script.c_str(), 1);

    webview::ShellConfig config;
    desktop::WindowOptions main_window;
    main_window.label = "main";
    main_window.url = pages.origin() + "/main.html";
    main_window.title = "Pellora test main";
    main_window.width = 600;
    main_window.height = 400;
    main_window.position = Point{0, 0};
    config.windows = {main_window};
    config.grants.origins = {pages.origin()};
    config.app_name = "Pellora Test";
    config.app_version = "0.0.0";

    flea_host::SupervisorDeps deps;
    std::shared_ptr<flea_host::FleaHost> host;
    deps.current_executable = [] { return Result<fs::path>(scripted_helper); };
    deps.spawn = platform::spawn_helper;
    wire::FleaSettings settings;
    settings.enabled = true;

    std::thread driver;
    desktop::ShellHooks hooks;
    auto scan_now = [&host](desktop::Shell& shell) {
        shell.call_on_loop([&host] { host->scan_now(); });
    };
    const std::string dead = R"(flea:error {"kind":"helperDead","message":"The hotkey )"
                             R"(helper stopped. Restart Pellora to bring it back."})";
    auto steps = [&](desktop::Shell& shell) {
        XView x;
        ASSERT_TRUE(x.display());
        ASSERT_TRUE(pages.wait_for("main ready"));
        ASSERT_TRUE(pages.wait_for("overlay ready"));
        const std::string config_line = std::string(R"({"t":"config","enabled":true,)") +
                                        R"("autoHover":false,"hoverDelayMs":180,"scanVk":112,)" +
                                        R"("anchor":"cursor","offsetX":18,"offsetY":18})" + "\n";
        EXPECT_TRUE(eventually([&] { return test::read_file(record) == config_line; }));
        const Window overlay = x.find("Pellora flea tooltip");
        ASSERT_NE(overlay, 0u);
        EXPECT_FALSE(x.viewable(overlay));
        EXPECT_EQ(x.input_rectangles(overlay), 0);
        const Window focus_before = x.focus();

        // A scan result: shown beside the cursor, focus untouched, event to the overlay only.
        scan_now(shell);
        ASSERT_TRUE(pages.wait_for(R"(main hotkey:chord {"kind":"focus","letter":"A"})"));
        ASSERT_TRUE(pages.wait_prefix("overlay flea:scan ")) << pages.all();
        EXPECT_EQ(
            nlohmann::json::parse(pages.payload_of("overlay flea:scan ")),
            nlohmann::json::parse(R"({"id":1,"text":"Salewa first aid kit","confidence":88,)"
                                  R"("rect":[10,20,300,90],"cursor":[300,300],"fallback":false,)"
                                  R"("source":"hotkey"})"));
        EXPECT_TRUE(eventually([&] { return x.viewable(overlay); }));
        EXPECT_TRUE(eventually([&] {
            return x.position(overlay) == Point{336, 336};
        })) << x.position(overlay).x
            << "," << x.position(overlay).y;
        EXPECT_EQ(x.input_rectangles(overlay), 0);
        EXPECT_EQ(x.focus(), focus_before);
        EXPECT_EQ(pages.count_prefix("main flea:scan"), 0);

        // A click on the overlay lands on the main window below it, until the
        // overlay page asks for clicks itself.
        x.click(450, 380);
        EXPECT_TRUE(pages.wait_for("main click 1")) << pages.all();
        ASSERT_TRUE(shell.call_on_loop([&host] { return host->overlay().set_interactive(true); }));
        // The toolkit sends its requests when its loop next flushes.
        EXPECT_TRUE(eventually([&] { return x.input_rectangles(overlay) > 0; }));
        x.click(450, 380);
        EXPECT_TRUE(pages.wait_for("overlay click 1")) << pages.all();
        ASSERT_TRUE(shell.call_on_loop([&host] { return host->overlay().set_interactive(false); }));
        EXPECT_TRUE(eventually([&] { return x.input_rectangles(overlay) == 0; }));
        x.click(450, 380);
        EXPECT_TRUE(pages.wait_for("main click 2")) << pages.all();
        EXPECT_EQ(pages.count_prefix("overlay click"), 1);
        EXPECT_EQ(x.focus(), focus_before);

        // A black capture reports an error to every page and leaves the overlay up.
        scan_now(shell);
        ASSERT_TRUE(pages.wait_for(R"(overlay hotkey:chord {"kind":"all","letter":"B"})"))
            << pages.all() << test::read_file(record);
        EXPECT_TRUE(pages.wait_for(R"(main flea:error {"kind":"captureBlack","message":)"
                                   R"("Couldn't read the screen. Set Tarkov to Borderless )"
                                   "\u2014"
                                   R"( exclusive fullscreen can't be captured."})"));
        EXPECT_TRUE(x.viewable(overlay));

        // The cursor leaving hides it.
        scan_now(shell);
        ASSERT_TRUE(pages.wait_for(R"(overlay hotkey:chord {"kind":"all","letter":"C"})"))
            << pages.all() << test::read_file(record);
        EXPECT_TRUE(pages.wait_for("overlay flea:hide null"));
        EXPECT_TRUE(eventually([&] { return !x.viewable(overlay); }));

        // Shown again (flipped left at the screen's right edge), then no tooltip hides it.
        scan_now(shell);
        ASSERT_TRUE(pages.wait_for(R"(overlay hotkey:chord {"kind":"all","letter":"D"})"))
            << pages.all() << test::read_file(record);
        EXPECT_TRUE(eventually([&] { return x.viewable(overlay); }));
        EXPECT_TRUE(eventually([&] { return x.position(overlay) == Point{602, 536}; }));
        EXPECT_EQ(x.focus(), focus_before);
        // The page makes it larger for its card: placed again by the same rules
        // (flipped above the cursor too), inside the screen's edges.
        ASSERT_TRUE(host->overlay().resize("flea-overlay", 700, 600));
        EXPECT_TRUE(eventually([&] {
            return x.position(overlay) == Point{282, 8};
        })) << x.position(overlay).x
            << "," << x.position(overlay).y;
        EXPECT_TRUE(eventually([&] { return x.size(overlay) == std::make_pair(700, 600); }));
        scan_now(shell);
        ASSERT_TRUE(pages.wait_for(R"(overlay hotkey:chord {"kind":"all","letter":"E"})"))
            << pages.all() << test::read_file(record);
        EXPECT_TRUE(eventually([&] { return !x.viewable(overlay); }));
        EXPECT_EQ(pages.count_prefix("main flea:scan"), 0);
        EXPECT_EQ(pages.count_prefix("main flea:hide"), 0);

        // The helper killed from outside: one helperDead to every page.
        ASSERT_TRUE(eventually([&] { return fs::exists(pid_file); }));
        ASSERT_EQ(::kill(std::stoi(test::read_file(pid_file)), SIGKILL), 0);
        EXPECT_TRUE(pages.wait_for("main " + dead));
        EXPECT_TRUE(pages.wait_for("overlay " + dead));
        scan_now(shell);
        // A marker after the end: a second report would have come before it.
        (void)shell.emit_all("hotkey:chord", R"({"kind":"all","letter":"Z"})");
        ASSERT_TRUE(pages.wait_for(R"(main hotkey:chord {"kind":"all","letter":"Z"})"));
        EXPECT_EQ(pages.count_prefix("main flea:error {\"kind\":\"helperDead\""), 1);
    };
    auto scenario = [&](desktop::Shell& shell) {
        steps(shell);
        // The reader uses the shell until it has reported the end: make sure it
        // has, even after a failed step, before the shell goes away.
        if (pages.count_prefix("main " + dead) == 0 && fs::exists(pid_file)) {
            ::kill(std::stoi(test::read_file(pid_file)), SIGKILL);
            pages.wait_for("main " + dead);
        }
    };
    hooks.on_startup = [&](desktop::Shell& shell) {
        flea_host::FleaHostParts parts{shell, shell, {}, pages.origin(), {}};
        host = flea_host::start_flea_host(std::move(parts), std::vector<std::string>{"pellora"},
                                          settings, deps);
        driver = std::thread([&shell, &scenario] {
            scenario(shell);
            shell.exit();
        });
    };
    const auto ran = webview::run_webview_shell(config, hooks);
    if (driver.joinable()) driver.join();
    EXPECT_TRUE(ran) << ran.error();
    ::unsetenv("PELLORA_SCRIPTED_RECORD");
    ::unsetenv("PELLORA_SCRIPTED_PID_FILE");
    ::unsetenv("PELLORA_SCRIPTED_SCRIPT");
}

}  // namespace
}  // namespace pellora
