// A stand-in for the game, for tests and demos under Xvfb: a full-screen window
// with the game's inventory screen, and the game's item tooltip beside the pointer
// while it rests on an item, drawn where and as the game draws it
// (support/game_scene.hpp). Tests run it as a copy named EscapeFromTarkov.exe;
// nothing here depends on the program's own name.
//
// Options:
//   --items FILE       item names, one per line ('#' lines and blanks skipped);
//                      without it a few built-in names are used
//   --backdrop NAME    "busy" (default): the character screen and a stash as the
//                      game draws them; "flat": plain stash cells
//   --size W H         window size (default: the whole screen)
//   --pos X Y          window position on the screen (default 0,0); reported
//                      positions stay in window pixels
//   --cell N           stash cell pitch in pixels (default 63 busy, 64 flat)
//   --font-px N        tooltip name size in pixels (default 14)
//   --regular          regular instead of bold weight for the name
//   --name-box KIND    the small box of a name too short for a panel: "dark",
//                      "light" (the game's light grey) or "alternate" (by item,
//                      the default on the busy backdrop; "dark" on the flat one)
//   --always-tooltip   show the tooltip all the time, not only on hover
//   --item NAME        the name shown with --always-tooltip (default: first item)
//   --at X Y           pointer position the always-shown tooltip is placed for
//   --black            paint everything black (what exclusive fullscreen grabs give)
//   --no-focus         do not take the input focus when mapped
//   --report           print on stdout, one line each, flushed:
//                        "cell INDEX X Y W H NAME" for every item cell, then
//                        "tooltip X Y W H NAME" each time a tooltip is drawn (its
//                        panel or, for a name too short for a panel, its small
//                        box, in window pixels; the first one, with
//                        --always-tooltip, before "ready"), and "ready" once the
//                        window is drawn
//   --commands         read commands on stdin, one per line (implies --report):
//                        "tooltip PX bold|regular dark|light X Y NAME" draws NAME's
//                        tooltip for a pointer at X,Y; "hide" removes it; "black" /
//                        "flat" / "busy" switch the background. Each answers with
//                        one line ("tooltip ..." or "done"). End of input ends the
//                        program.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/catalogue_rows.hpp"
#include "support/game_scene.hpp"
#include "support/item_names.hpp"
#include "support/tooltip_painter.hpp"

namespace {

using pellora::test::Backdrop;
using pellora::test::NameBox;
using pellora::test::StashCell;

struct Options {
    std::string items_file;
    Backdrop backdrop = Backdrop::busy;
    int width = 0, height = 0, cell = 0, font_px = 14, pos_x = 0, pos_y = 0;
    bool bold = true, always = false, black = false, focus = true, report = false, commands = false;
    std::optional<NameBox> name_box;
    std::string item;
    int at_x = 400, at_y = 300;
};

struct Tooltip {
    int px, py;
    pellora::test::TooltipStyle style;
    std::string name;
};

[[noreturn]] void usage(const char* why) {
    std::fprintf(stderr, "fake_game: %s (see the options at the top of fake_game.cpp)\n", why);
    std::exit(2);
}

Options parse(int argc, char** argv) {
    Options o;
    auto need = [&](int& i, int n) {
        if (i + n >= argc) usage("missing option value");
        i += n;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--items")
            need(i, 1), o.items_file = argv[i];
        else if (a == "--backdrop") {
            need(i, 1);
            const auto backdrop = pellora::test::backdrop_named(argv[i]);
            if (!backdrop) usage("--backdrop is busy or flat");
            o.backdrop = *backdrop;
        } else if (a == "--name-box") {
            need(i, 1);
            o.name_box = pellora::test::name_box_named(argv[i]);
            if (!o.name_box) usage("--name-box is dark, light or alternate");
        } else if (a == "--size")
            need(i, 2), o.width = std::atoi(argv[i - 1]), o.height = std::atoi(argv[i]);
        else if (a == "--pos")
            need(i, 2), o.pos_x = std::atoi(argv[i - 1]), o.pos_y = std::atoi(argv[i]);
        else if (a == "--cell")
            need(i, 1), o.cell = std::max(16, std::atoi(argv[i]));
        else if (a == "--font-px")
            need(i, 1), o.font_px = std::atoi(argv[i]);
        else if (a == "--regular")
            o.bold = false;
        else if (a == "--always-tooltip")
            o.always = true;
        else if (a == "--item")
            need(i, 1), o.item = argv[i];
        else if (a == "--at")
            need(i, 2), o.at_x = std::atoi(argv[i - 1]), o.at_y = std::atoi(argv[i]);
        else if (a == "--black")
            o.black = true;
        else if (a == "--no-focus")
            o.focus = false;
        else if (a == "--report")
            o.report = true;
        else if (a == "--commands")
            o.commands = o.report = true;
        else
            usage(("unknown option " + a).c_str());
    }
    const bool busy = o.backdrop == Backdrop::busy;
    if (!o.name_box) o.name_box = busy ? NameBox::alternate : NameBox::dark;
    return o;
}

std::vector<std::string> load_names(const std::string& file) {
    if (file.empty())
        return {"M4A1", "Salewa first aid kit", "5.45x39mm PS gs", "Bolts", "Gas analyzer"};
    auto names = pellora::test::read_item_names(file);
    if (!names) usage(("cannot read " + file).c_str());
    if (names->empty()) usage("the item list is empty");
    return *names;
}

class Game {
  public:
    Game(Options o, std::vector<std::string> names) : opt_(std::move(o)), names_(std::move(names)) {
        display_ = XOpenDisplay(nullptr);
        if (!display_) usage("cannot open the display");
        const int screen = DefaultScreen(display_);
        if (opt_.width <= 0) opt_.width = DisplayWidth(display_, screen);
        if (opt_.height <= 0) opt_.height = DisplayHeight(display_, screen);
        if (opt_.always) {
            const std::string name = opt_.item.empty() ? names_[0] : opt_.item;
            const auto it = std::find(names_.begin(), names_.end(), name);
            tooltip_ = Tooltip{opt_.at_x, opt_.at_y,
                               style_for(static_cast<std::size_t>(it - names_.begin())), name};
        }
        create_window();
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, opt_.width, opt_.height);
        backdrop_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, opt_.width, opt_.height);
        layout();
    }
    ~Game() {
        cairo_surface_destroy(backdrop_);
        cairo_surface_destroy(surface_);
        XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }

    int run() {
        const int xfd = ConnectionNumber(display_);
        bool drawn = false;
        for (;;) {
            bool dirty = false;
            while (XPending(display_)) {
                XEvent ev;
                XNextEvent(display_, &ev);
                if (ev.type == Expose && ev.xexpose.count == 0) dirty = true;
                if (ev.type == MapNotify && opt_.focus)
                    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
                if (ev.type == MotionNotify && !opt_.always && !opt_.commands)
                    dirty |= hover(ev.xmotion.x, ev.xmotion.y);
            }
            if (dirty) {
                if (!drawn && opt_.report) {
                    for (std::size_t i = 0; i < screen_.items.size(); ++i) {
                        const auto& [x, y, w, h] = screen_.items[i].box;
                        std::printf("cell %zu %d %d %d %d %s\n", i, x, y, w, h,
                                    screen_.items[i].name.c_str());
                    }
                }
                draw();
                if (!drawn && opt_.report) say("ready");
                drawn = true;
            }
            // Events read in while draw() waited for the server sit in Xlib's queue,
            // where poll() cannot see them.
            if (XEventsQueued(display_, QueuedAlready) > 0) continue;
            pollfd fds[2] = {{xfd, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
            const int n = opt_.commands && drawn ? 2 : 1;
            if (::poll(fds, n, -1) < 0) continue;
            if (n == 2 && (fds[1].revents & (POLLIN | POLLHUP)) && !command()) return 0;
        }
    }

  private:
    // The backdrop is painted once: a tooltip is drawn over a copy of it.
    void layout() {
        // Without --cell, each backdrop's own pitch.
        const int cell = opt_.cell != 0 ? opt_.cell : opt_.backdrop == Backdrop::busy ? 63 : 64;
        screen_ = pellora::test::game_screen(opt_.backdrop, opt_.width, opt_.height, cell, names_,
                                             pellora::test::catalogue_short_names());
        cairo_t* cr = cairo_create(backdrop_);
        pellora::test::paint_screen(cr, screen_);
        cairo_destroy(cr);
    }

    // The tooltip of item `index` as this game draws it on hover.
    pellora::test::TooltipStyle style_for(std::size_t index) const {
        return {opt_.font_px, opt_.bold, pellora::test::light_box_for(*opt_.name_box, index)};
    }

    void create_window() {
        XSetWindowAttributes attrs{};
        attrs.event_mask = ExposureMask | PointerMotionMask | StructureNotifyMask;
        attrs.background_pixel = BlackPixel(display_, DefaultScreen(display_));
        window_ = XCreateWindow(display_, DefaultRootWindow(display_), opt_.pos_x, opt_.pos_y,
                                opt_.width, opt_.height, 0, CopyFromParent, InputOutput,
                                CopyFromParent, CWEventMask | CWBackPixel, &attrs);
        XStoreName(display_, window_, "EscapeFromTarkov");
        XClassHint hint{const_cast<char*>("EscapeFromTarkov.exe"),
                        const_cast<char*>("EscapeFromTarkov")};
        XSetClassHint(display_, window_, &hint);
        const long pid = getpid();
        XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL,
                        32, PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
        XMapRaised(display_, window_);
    }

    // The item under the pointer gets its tooltip; anywhere else there is none.
    bool hover(int x, int y) {
        const auto& items = screen_.items;
        const auto it = std::find_if(items.begin(), items.end(),
                                     [&](const StashCell& c) { return c.box.contains(x, y); });
        std::optional<Tooltip> next;
        if (it != items.end())
            next = Tooltip{x, y, style_for(static_cast<std::size_t>(it - items.begin())), it->name};
        const bool changed = next.has_value() != tooltip_.has_value() ||
                             (next && (next->px != tooltip_->px || next->py != tooltip_->py));
        tooltip_ = next;
        return changed;
    }

    bool command() {
        char buf[1024];
        if (!std::fgets(buf, sizeof buf, stdin)) return false;
        std::istringstream in(buf);
        std::string verb;
        in >> verb;
        if (verb == "tooltip") {
            Tooltip t{};
            std::string weight, box;
            in >> t.style.font_px >> weight >> box >> t.px >> t.py >> std::ws;
            std::getline(in, t.name);
            while (!t.name.empty() && (t.name.back() == '\n' || t.name.back() == '\r'))
                t.name.pop_back();
            t.style.bold = weight != "regular";
            t.style.light_box = box == "light";
            tooltip_ = t;
        } else if (verb == "hide") {
            tooltip_.reset();
        } else if (verb == "black") {
            opt_.black = true;
        } else if (const auto backdrop = pellora::test::backdrop_named(verb)) {
            opt_.black = false;
            opt_.backdrop = *backdrop;
            layout();
        }
        draw();
        if (verb != "tooltip") say("done");
        return true;
    }

    void say(const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }

    void draw() {
        cairo_t* cr = cairo_create(surface_);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        if (!opt_.black) {
            cairo_set_source_surface(cr, backdrop_, 0, 0);
            cairo_paint(cr);
            if (tooltip_) draw_tooltip(cr, *tooltip_);
        }
        cairo_destroy(cr);
        cairo_surface_flush(surface_);
        put_image();
    }

    void draw_tooltip(cairo_t* cr, const Tooltip& t) {
        const auto [x, y, w, h] =
            pellora::test::paint_tooltip(cr, opt_.width, opt_.height, t.px, t.py, t.style, t.name)
                .panel;
        if (opt_.report) {
            pending_report_ = "tooltip " + std::to_string(x) + " " + std::to_string(y) + " " +
                              std::to_string(w) + " " + std::to_string(h) + " " + t.name;
        }
    }

    void put_image() {
        const int screen = DefaultScreen(display_);
        XImage* image = XCreateImage(
            display_, DefaultVisual(display_, screen), DefaultDepth(display_, screen), ZPixmap, 0,
            reinterpret_cast<char*>(cairo_image_surface_get_data(surface_)), opt_.width,
            opt_.height, 32, cairo_image_surface_get_stride(surface_));
        XPutImage(display_, window_, DefaultGC(display_, screen), image, 0, 0, 0, 0, opt_.width,
                  opt_.height);
        image->data = nullptr;  // the surface owns the pixels
        XDestroyImage(image);
        XSync(display_, False);
        if (!pending_report_.empty()) say(pending_report_);
        pending_report_.clear();
    }

    Options opt_;
    std::vector<std::string> names_;
    pellora::test::GameScreen screen_;
    std::optional<Tooltip> tooltip_;
    std::string pending_report_;
    Display* display_ = nullptr;
    Window window_ = 0;
    cairo_surface_t* surface_ = nullptr;
    cairo_surface_t* backdrop_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    Options opt = parse(argc, argv);
    auto names = load_names(opt.items_file);
    Game game(std::move(opt), std::move(names));
    return game.run();
}
