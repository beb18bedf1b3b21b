// Real input for tests and benchmarks through XTEST: the server treats these
// events like a physical device's, so global monitors see them too.
//   xinput_driver CMD... with CMD one of
//     move X Y | key down NAME | key up NAME | tap NAME | click X Y | sleep MS
//     burst RATE SECONDS X Y   (RATE pointer moves a second around X,Y)
//     active WINDOW            (sets _NET_ACTIVE_WINDOW as a window manager would)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

int number(const char* text) {
    return static_cast<int>(std::strtol(text, nullptr, 10));
}

bool key(Display* display, const char* name, bool down) {
    const KeySym sym = XStringToKeysym(name);
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
    if (code == 0) {
        std::fprintf(stderr, "xinput_driver: no key for \"%s\"\n", name);
        return false;
    }
    XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
    XFlush(display);
    return true;
}

void move(Display* display, int x, int y) {
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XFlush(display);
}

// Small steps on a square around the centre, paced by an absolute schedule.
void burst(Display* display, int rate, int seconds, int cx, int cy) {
    using Clock = std::chrono::steady_clock;
    const auto step = std::chrono::nanoseconds(1'000'000'000 / rate);
    auto next = Clock::now();
    const long total = static_cast<long>(rate) * seconds;
    for (long i = 0; i < total; ++i) {
        const int phase = static_cast<int>(i % 40);
        const int dx = phase < 10 ? phase : phase < 20 ? 10 : phase < 30 ? 30 - phase : 0;
        const int dy = phase < 10 ? 0 : phase < 20 ? phase - 10 : phase < 30 ? 10 : 40 - phase;
        XTestFakeMotionEvent(display, -1, cx + dx, cy + dy, CurrentTime);
        XFlush(display);
        next += step;
        std::this_thread::sleep_until(next);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "xinput_driver: cannot open the X display\n");
        return 2;
    }
    int event_base = 0;
    int error_base = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
        std::fprintf(stderr, "xinput_driver: the X server has no XTEST extension\n");
        return 2;
    }
    int status = 0;
    for (int i = 1; i < argc && status == 0; ++i) {
        const std::string cmd = argv[i];
        const int left = argc - i - 1;
        if (cmd == "move" && left >= 2) {
            move(display, number(argv[i + 1]), number(argv[i + 2]));
            i += 2;
        } else if (cmd == "key" && left >= 2) {
            const std::string how = argv[i + 1];
            if (how != "down" && how != "up")
                status = 1;
            else if (!key(display, argv[i + 2], how == "down"))
                status = 1;
            i += 2;
        } else if (cmd == "tap" && left >= 1) {
            if (!key(display, argv[i + 1], true) || !key(display, argv[i + 1], false)) status = 1;
            i += 1;
        } else if (cmd == "click" && left >= 2) {
            move(display, number(argv[i + 1]), number(argv[i + 2]));
            XTestFakeButtonEvent(display, 1, True, CurrentTime);
            XTestFakeButtonEvent(display, 1, False, CurrentTime);
            XFlush(display);
            i += 2;
        } else if (cmd == "sleep" && left >= 1) {
            std::this_thread::sleep_for(std::chrono::milliseconds(number(argv[i + 1])));
            i += 1;
        } else if (cmd == "active" && left >= 1) {
            const long window = std::strtol(argv[i + 1], nullptr, 0);
            XChangeProperty(display, DefaultRootWindow(display),
                            XInternAtom(display, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 32,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(&window), 1);
            XFlush(display);
            i += 1;
        } else if (cmd == "burst" && left >= 4) {
            const int rate = number(argv[i + 1]);
            if (rate <= 0)
                status = 1;
            else
                burst(display, rate, number(argv[i + 2]), number(argv[i + 3]), number(argv[i + 4]));
            i += 4;
        } else {
            std::fprintf(stderr, "xinput_driver: bad command \"%s\"\n", cmd.c_str());
            status = 1;
        }
    }
    XSync(display, False);
    XCloseDisplay(display);
    return status;
}
