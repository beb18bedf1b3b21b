#include "support/desktop_session.hpp"
#include "support/files.hpp"
#include "support/x11_probe.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <cairo.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace pellora::test {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;

bool DesktopSession::wait_for(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return done();
}

DesktopSession::DesktopSession(const Options& options)
    : log_dir_(options.log_dir.empty() ? dir_.path() : options.log_dir),
      events_log_(log_dir_ / "events.jsonl") {
    xvfb_ = std::make_unique<Xvfb>("2560x1080x24");
    display_ = XOpenDisplay(xvfb_->display().c_str());
    if (!display_) throw std::runtime_error("cannot open the private X server");
    if (options.compositor) {
        compositor_ = std::make_unique<ChildProcess>(std::vector<std::string>{"/usr/bin/xcompmgr"},
                                                     std::map<std::string, std::string>{},
                                                     (log_dir_ / "xcompmgr.log").string());
    }
    fs::create_directories(config_dir());
    for (const char* d : {"home", "cache", "data"}) fs::create_directories(dir_ / d);
    std::ofstream(config_dir() / "flea.json") << options.flea_json;
    {
        std::ofstream names(dir_ / "items.txt");
        for (const auto& n : options.items) names << n << "\n";
    }

    std::vector<std::string> service{"/usr/bin/python3",
                                     PELLORA_SOURCE_DIR "/web/serve.py",
                                     "--port",
                                     "3000",
                                     "--quiet",
                                     "--event-log",
                                     events_log_.string()};
    if (!options.manifest.empty()) {
        service.insert(service.end(), {"--manifest", options.manifest.string()});
    }
    if (!options.downloads.empty()) {
        service.insert(service.end(), {"--downloads", options.downloads.string()});
    }
    service_ = std::make_unique<ChildProcess>(service, std::map<std::string, std::string>{},
                                              (log_dir_ / "serve.log").string());
    const auto serving = service_->read_line(20s);
    if (!serving || !serving->starts_with("serving")) {
        throw std::runtime_error("the dev service cannot start: port 3000 must be free");
    }

    fs::copy_file(PELLORA_BINARY_DIR "/tools/fake_game", dir_ / "EscapeFromTarkov.exe");
    game_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{(dir_ / "EscapeFromTarkov.exe").string(), "--items",
                                 (dir_ / "items.txt").string(), "--backdrop", options.backdrop,
                                 "--size", "1280", "1080", "--pos", std::to_string(game_x), "0",
                                 "--cell", std::to_string(options.cell), "--report"},
        std::map<std::string, std::string>{}, (log_dir_ / "game.log").string());
    while (auto line = game_->read_line(20s)) {
        if (*line == "ready") break;
        char name[256] = {};
        GameCell c{};
        if (std::sscanf(line->c_str(), "cell %*d %d %d %d %d %255[^\n]", &c.x, &c.y, &c.w, &c.h,
                        name) == 5) {
            cells_[name] = {c.x + game_x, c.y, c.w, c.h};
        }
    }
    if (cells_.empty()) throw std::runtime_error("the fixture game did not start");
    const XWindow game = window_named("EscapeFromTarkov");
    if (!game) throw std::runtime_error("no game window");
    make_active(game);
    if (!options.start_shell) return;

    std::map<std::string, std::string> env{{"XDG_CONFIG_HOME", (dir_ / "config").string()},
                                           {"XDG_CACHE_HOME", (dir_ / "cache").string()},
                                           {"XDG_DATA_HOME", (dir_ / "data").string()},
                                           {"HOME", (dir_ / "home").string()},
                                           {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}};
    env.insert(options.shell_env.begin(), options.shell_env.end());
    shell_ = std::make_unique<ChildProcess>(std::vector<std::string>{options.product.string()}, env,
                                            (log_dir_ / "pellora.log").string());
    // The language data arrives by itself from the dev service.
    const fs::path data = config_dir() / "tessdata" / "eng.traineddata";
    if (!wait_for(
            [&] {
                std::error_code ec;
                return fs::file_size(data, ec) == 4113088;
            },
            90s)) {
        throw std::runtime_error("no language data; the shell said: " + shell_errors());
    }
    const auto listening = [&](const char* page) {
        return find(0,
                    [&](const json& e) {
                        return e["page"] == page && e["event"] == "page:listening";
                    })
            .has_value();
    };
    if (!wait_for([&] { return listening("/") && listening("/overlay/flea"); }, 60s)) {
        throw std::runtime_error("the pages did not come up; the shell said: " + shell_errors());
    }
}

DesktopSession::~DesktopSession() {
    shell_.reset();
    game_.reset();
    service_.reset();
    compositor_.reset();
    if (display_) XCloseDisplay(display_);
    xvfb_.reset();
}

fs::path DesktopSession::config_dir() const {
    return dir_ / "config" / "app.pellora.desktop";
}

std::string DesktopSession::shell_errors() const {
    return read_file(log_dir_ / "pellora.log");
}

pid_t DesktopSession::helper_pid() const {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string id = entry.path().filename().string();
        if (id.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = read_file(entry.path() / "stat");
        const auto close = stat.rfind(')');
        if (close == std::string::npos) continue;
        int ppid = 0;
        if (std::sscanf(stat.c_str() + close + 2, "%*c %d", &ppid) == 1 && ppid == shell_pid() &&
            read_file(entry.path() / "cmdline").find("--hotkey-helper") != std::string::npos) {
            return std::atoi(entry.path().filename().c_str());
        }
    }
    return -1;
}

std::vector<json> DesktopSession::log() const {
    std::vector<json> entries;
    std::ifstream in(events_log_);
    for (std::string line; std::getline(in, line);) {
        auto entry = json::parse(line, nullptr, false);
        if (entry.is_object()) entries.push_back(std::move(entry));
    }
    return entries;
}

std::optional<json> DesktopSession::find(std::size_t from,
                                         const std::function<bool(const json&)>& match) const {
    const auto entries = log();
    for (std::size_t i = from; i < entries.size(); ++i) {
        if (match(entries[i])) return entries[i];
    }
    return std::nullopt;
}

std::optional<json> DesktopSession::wait_entry(std::size_t from,
                                               const std::function<bool(const json&)>& match,
                                               std::chrono::milliseconds limit) const {
    std::optional<json> found;
    wait_for([&] { return (found = find(from, match)).has_value(); }, limit);
    return found;
}

XWindow DesktopSession::window_named(const std::string& wanted) const {
    return x11::window_titled(display_, wanted);
}

bool DesktopSession::viewable(XWindow w) const {
    return x11::viewable(display_, w);
}

std::pair<int, int> DesktopSession::position(XWindow w) const {
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(display_, w, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return {x, y};
}

std::pair<int, int> DesktopSession::size(XWindow w) const {
    XWindowAttributes a{};
    if (!w || !XGetWindowAttributes(display_, w, &a)) return {0, 0};
    return {a.width, a.height};
}

// Stands in for a window manager's idea of the active window, which the game check reads.
void DesktopSession::make_active(XWindow w) {
    Window window = w;
    const Atom active = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
    XChangeProperty(display_, DefaultRootWindow(display_), active, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&window), 1);
    XFlush(display_);
}

void DesktopSession::move(int x, int y) {
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XFlush(display_);
}

void DesktopSession::click(XWindow w, int x, int y) {
    XSetInputFocus(display_, w, RevertToParent, CurrentTime);
    const auto [wx, wy] = position(w);
    move(wx + x, wy + y);
    std::this_thread::sleep_for(100ms);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XFlush(display_);
    std::this_thread::sleep_for(300ms);
}

void DesktopSession::key(unsigned long keysym, bool down) {
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, keysym), down, CurrentTime);
    XFlush(display_);
    std::this_thread::sleep_for(30ms);
}

std::vector<std::string> DesktopSession::game_reports() {
    return game_->drain_lines(std::chrono::milliseconds(0));
}

void DesktopSession::save_screenshot(const fs::path& png) const {
    const Window root = DefaultRootWindow(display_);
    XWindowAttributes a{};
    XGetWindowAttributes(display_, root, &a);
    XImage* image = XGetImage(display_, root, 0, 0, static_cast<unsigned>(a.width),
                              static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (!image) throw std::runtime_error("cannot read the screen");
    // A 24-bit screen reads back as B,G,R,X words, which is cairo's RGB24.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(image->data), CAIRO_FORMAT_RGB24, image->width,
        image->height, image->bytes_per_line);
    const cairo_status_t written = cairo_surface_write_to_png(surface, png.c_str());
    cairo_surface_destroy(surface);
    XDestroyImage(image);
    if (written != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write " + png.string() + ": " +
                                 cairo_status_to_string(written));
}

void DesktopSession::tap(unsigned long keysym) {
    key(keysym, true);
    key(keysym, false);
}

}  // namespace pellora::test
