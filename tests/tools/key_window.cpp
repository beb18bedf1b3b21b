// A plain application window for input tests: it takes the keyboard focus when
// mapped and when clicked, and prints what it receives, one line each:
//   "ready 0x<window>", "press <keysym>", "release <keysym>", "click X Y".
// It carries _NET_WM_PID like real applications; copied under another name it
// stands in for another program. Ends when its standard input closes.
//   key_window [X Y WIDTH HEIGHT [CLAIMED_PID]]
// CLAIMED_PID puts another process's id in _NET_WM_PID, as a lying client could.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "key_window: cannot open the X display\n");
        return 2;
    }
    int geometry[4] = {0, 0, 400, 300};
    for (int i = 0; i < 4 && i + 1 < argc; ++i) geometry[i] = std::atoi(argv[i + 1]);

    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = WhitePixel(display, screen);
    attributes.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | StructureNotifyMask;
    const Window window = XCreateWindow(
        display, RootWindow(display, screen), geometry[0], geometry[1],
        static_cast<unsigned>(geometry[2]), static_cast<unsigned>(geometry[3]), 0, CopyFromParent,
        InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    const long pid = argc > 5 ? std::atol(argv[5]) : static_cast<long>(getpid());
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    XStoreName(display, window, "key_window");
    XMapRaised(display, window);

    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify) {
                XSetInputFocus(display, window, RevertToParent, CurrentTime);
                XSync(display, False);
                std::printf("ready 0x%lx\n", window);
            } else if (event.type == KeyPress || event.type == KeyRelease) {
                const char* name = XKeysymToString(XLookupKeysym(&event.xkey, 0));
                std::printf("%s %s\n", event.type == KeyPress ? "press" : "release",
                            name ? name : "NoSymbol");
            } else if (event.type == ButtonPress) {
                XSetInputFocus(display, window, RevertToParent, CurrentTime);
                std::printf("click %d %d\n", event.xbutton.x_root, event.xbutton.y_root);
            }
            std::fflush(stdout);
        }
        if (::poll(fds, 2, -1) < 0) break;
        if (fds[1].revents != 0) {
            char byte;
            if (::read(STDIN_FILENO, &byte, 1) <= 0) break;
        }
    }
    XCloseDisplay(display);
    return 0;
}
