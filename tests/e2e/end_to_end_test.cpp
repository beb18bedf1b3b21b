// The whole product on a private X server: the dev service, the fixture game,
// the real shell and the helper it starts. What the pages receive and show
// comes back through the dev service's event log.
#include <gtest/gtest.h>
// After gtest: Xlib defines None, Bool and Status as macros.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "support/child_process.hpp"
#include "support/xvfb.hpp"

namespace pellora::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
namespace fs = std::filesystem;

// Item names the game's tooltip detection finds (see the recognition tests).
const std::vector<std::string> items = {"Can of condensed milk", "KEKTAPE duct tape",
                                        "Physical Bitcoin", "Roler Submariner gold wrist watch",
                                        "Horse figurine"};
constexpr int game_x = 1280;  // the game sits right of the main window

struct Cell {
    int x, y, w, h;
};

class EndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        xvfb_ = std::make_unique<Xvfb>("2560x1080x24");
        display_ = XOpenDisplay(xvfb_->display().c_str());
        ASSERT_NE(display_, nullptr);
        dir_ = fs::temp_directory_path() / ("pellora-e2e-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "config" / "app.pellora.desktop");
        for (const char* d : {"home", "cache", "data"}) fs::create_directories(dir_ / d);
        std::ofstream(dir_ / "config" / "app.pellora.desktop" / "flea.json")
            << R"({"enabled": true, "autoHover": true})";
        std::ofstream names(dir_ / "items.txt");
        for (const auto& n : items) names << n << "\n";
        names.close();

        service_ = std::make_unique<ChildProcess>(std::vector<std::string>{
            "/usr/bin/python3", PELLORA_SOURCE_DIR "/web/serve.py", "--port", "3000", "--quiet",
            "--event-log", (dir_ / "events.log").string()});
        const auto serving = service_->read_line(20s);
        ASSERT_TRUE(serving && serving->starts_with("serving")) << "port 3000 must be free";

        fs::copy_file(PELLORA_BINARY_DIR "/tools/fake_game", dir_ / "EscapeFromTarkov.exe");
        game_ = std::make_unique<ChildProcess>(std::vector<std::string>{
            (dir_ / "EscapeFromTarkov.exe").string(), "--items", (dir_ / "items.txt").string(),
            "--size", "1280", "1080", "--pos", std::to_string(game_x), "0", "--cell", "96",
            "--report"});
        while (auto line = game_->read_line(20s)) {
            if (*line == "ready") break;
            char name[256] = {};
            Cell c{};
            if (std::sscanf(line->c_str(), "cell %*d %d %d %d %d %255[^\n]", &c.x, &c.y, &c.w, &c.h,
                            name) == 5) {
                cells_[name] = {c.x + game_x, c.y, c.w, c.h};
            }
        }
        ASSERT_EQ(cells_.size(), items.size());
        make_game_active();

        const std::map<std::string, std::string> env{
            {"XDG_CONFIG_HOME", (dir_ / "config").string()},
            {"XDG_CACHE_HOME", (dir_ / "cache").string()},
            {"XDG_DATA_HOME", (dir_ / "data").string()},
            {"HOME", (dir_ / "home").string()},
            {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}};
        shell_ =
            std::make_unique<ChildProcess>(std::vector<std::string>{PELLORA_BINARY_DIR "/pellora"},
                                           env, (dir_ / "shell.err").string());
        // The language data arrives by itself from the dev service.
        const fs::path data =
            dir_ / "config" / "app.pellora.desktop" / "tessdata" / "eng.traineddata";
        ASSERT_TRUE(wait_for(
            [&] {
                std::error_code ec;
                return fs::file_size(data, ec) == 4113088;
            },
            90s))
            << "no language data; shell said: " << slurp(dir_ / "shell.err");
        // Both pages listen before anything is asked of them.
        ASSERT_TRUE(wait_for(
            [&] {
                return log_has(0, "/", "page:listening") &&
                       log_has(0, "/overlay/flea", "page:listening");
            },
            60s))
            << "the pages did not come up; shell said: " << slurp(dir_ / "shell.err");
    }

    void TearDown() override {
        shell_.reset();
        game_.reset();
        service_.reset();
        if (display_) XCloseDisplay(display_);
        xvfb_.reset();
        if (!HasFailure()) fs::remove_all(dir_);
    }

    static std::string slurp(const fs::path& p) {
        std::ifstream in(p);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            std::this_thread::sleep_for(50ms);
        }
        return done();
    }

    std::vector<json> log() {
        std::vector<json> entries;
        std::ifstream in(dir_ / "events.log");
        for (std::string line; std::getline(in, line);) {
            auto entry = json::parse(line, nullptr, false);
            if (entry.is_object()) entries.push_back(std::move(entry));
        }
        return entries;
    }
    // The first entry at or after `from` that matches.
    std::optional<json> find(std::size_t from, const std::function<bool(const json&)>& match) {
        const auto entries = log();
        for (std::size_t i = from; i < entries.size(); ++i) {
            if (match(entries[i])) return entries[i];
        }
        return std::nullopt;
    }
    std::optional<json> wait_entry(std::size_t from, const std::function<bool(const json&)>& match,
                                   std::chrono::milliseconds limit = 20s) {
        std::optional<json> found;
        wait_for([&] { return (found = find(from, match)).has_value(); }, limit);
        return found;
    }
    bool log_has(std::size_t from, const std::string& page, const std::string& event) {
        return find(from, [&](const json& e) { return e["page"] == page && e["event"] == event; })
            .has_value();
    }
    Window window_named(const std::string& wanted) {
        Window root = DefaultRootWindow(display_), parent, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, root, &root, &parent, &children, &count)) return 0;
        Window found = 0;
        for (unsigned i = 0; i < count && !found; ++i) {
            char* name = nullptr;
            if (XFetchName(display_, children[i], &name) && name) {
                if (wanted == name) found = children[i];
                XFree(name);
            }
        }
        if (children) XFree(children);
        return found;
    }
    bool viewable(Window w) {
        XWindowAttributes a{};
        return w && XGetWindowAttributes(display_, w, &a) && a.map_state == IsViewable;
    }
    std::pair<int, int> position(Window w) {
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(display_, w, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
        return {x, y};
    }

    void make_game_active() {
        Window game = window_named("EscapeFromTarkov");
        ASSERT_NE(game, 0u);
        const Atom active = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
        XChangeProperty(display_, DefaultRootWindow(display_), active, XA_WINDOW, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(&game), 1);
        XFlush(display_);
    }
    void move(int x, int y) {
        XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
        XFlush(display_);
    }
    void key(KeySym sym, bool down) {
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, sym), down, CurrentTime);
        XFlush(display_);
        std::this_thread::sleep_for(30ms);
    }
    void tap(KeySym sym) {
        key(sym, true);
        key(sym, false);
    }
    std::pair<int, int> center(const std::string& name) {
        const Cell c = cells_.at(name);
        return {c.x + c.w / 2, c.y + c.h / 2};
    }

    // Rests on `name`; returns the overlay page's flea:scan entry and checks that
    // the page showed that item with the overlay beside the cursor.
    json expect_shown(std::size_t from, const std::string& name, int cx, int cy,
                      const std::string& source) {
        const auto scan = wait_entry(from, [&](const json& e) {
            return e["event"] == "flea:scan" && e["payload"]["source"] == source;
        });
        EXPECT_TRUE(scan) << "no " << source << " scan of " << name;
        if (!scan) return {};
        EXPECT_EQ((*scan)["page"], "/overlay/flea");
        EXPECT_EQ((*scan)["payload"]["cursor"], json::array({cx, cy}));
        EXPECT_FALSE((*scan)["payload"]["fallback"].get<bool>());
        const auto id = (*scan)["payload"]["id"];
        const auto shown = wait_entry(from, [&](const json& e) {
            return e["event"] == "overlay:shown" && e["payload"]["id"] == id;
        });
        EXPECT_TRUE(shown);
        if (shown) {
            EXPECT_EQ((*shown)["payload"]["item"], name) << (*scan)["payload"]["text"];
        }
        const Window overlay = window_named("Pellora flea tooltip");
        EXPECT_TRUE(viewable(overlay));
        EXPECT_EQ(position(overlay), std::make_pair(cx + 36, cy + 36));
        return *scan;
    }

    std::unique_ptr<Xvfb> xvfb_;
    Display* display_ = nullptr;
    fs::path dir_;
    std::unique_ptr<ChildProcess> service_, game_, shell_;
    std::map<std::string, Cell> cells_;
};

TEST_F(EndToEnd, HoverAndHotkeyScansShowTheRightItemBesideTheCursor) {
    // Hover scans of several items.
    for (const auto& name : {items[0], items[2], items[4]}) {
        SCOPED_TRACE(name);
        const auto from = log().size();
        const auto [cx, cy] = center(name);
        move(cx, cy);
        expect_shown(from, name, cx, cy, "hover");
    }
    EXPECT_FALSE(find(0, [](const json& e) {
        return e["page"] == "/" && e["event"] == "flea:scan";
    })) << "flea:scan is for the overlay page only";

    // A second rest while the overlay is shown reads the game's tooltip again,
    // not the overlay, and moves the overlay along.
    {
        const auto from = log().size();
        const auto [cx, cy] = center(items[4]);
        move(cx + 20, cy);
        expect_shown(from, items[4], cx + 20, cy, "hover");
    }

    // Moving away hides it.
    {
        const auto from = log().size();
        move(game_x + 600, 700);
        EXPECT_TRUE(wait_entry(from, [](const json& e) {
            return e["page"] == "/overlay/flea" && e["event"] == "flea:hide";
        }));
        EXPECT_TRUE(wait_for([&] { return !viewable(window_named("Pellora flea tooltip")); }, 10s));
    }

    // Hotkey scans: right Ctrl + F1 over an item that is already showing.
    for (const auto& name : {items[1], items[3]}) {
        SCOPED_TRACE(name);
        const auto [cx, cy] = center(name);
        auto from = log().size();
        move(cx, cy);
        expect_shown(from, name, cx, cy, "hover");
        from = log().size();
        key(XK_Control_R, true);
        tap(XK_F1);
        key(XK_Control_R, false);
        expect_shown(from, name, cx, cy, "hotkey");
    }
}

}  // namespace
}  // namespace pellora::test
