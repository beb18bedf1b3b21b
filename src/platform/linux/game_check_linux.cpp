// Is the game in front? The active window's process, found by asking the X
// server which client made the window (a client cannot fake that) or, failing
// that, by the window's _NET_WM_PID, and then named from /proc.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>
#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "helper/game_name.hpp"
#include "platform/helper_devices.hpp"
#include "platform/linux/x11_display.hpp"
#include "platform/linux/x11_quiet_errors.hpp"

namespace pellora::platform {
namespace {

struct XFreeDeleter {
    void operator()(void* p) const {
        if (p) XFree(p);
    }
};

// By the executable, or by argv[0] for a Windows program that a loader runs;
// a part that cannot be read (another user's process) just does not match.
bool process_is_game(pid_t pid) {
    const std::filesystem::path proc = "/proc/" + std::to_string(pid);
    std::error_code error;
    const std::string exe = std::filesystem::read_symlink(proc / "exe", error).string();
    std::ifstream cmdline(proc / "cmdline", std::ios::binary);
    std::string argv0;
    std::getline(cmdline, argv0, '\0');
    return helper::is_game_process(exe, argv0);
}

class X11GameCheck final : public helper::GameCheck {
  public:
    X11GameCheck() : display_(linux::open_display()) {
        if (!display_) return;
        linux::ignore_errors(display_.get());
        net_active_window_ = XInternAtom(display_.get(), "_NET_ACTIVE_WINDOW", False);
        net_wm_pid_ = XInternAtom(display_.get(), "_NET_WM_PID", False);
        int event_base = 0;
        int error_base = 0;
        int major = 0;
        int minor = 0;
        has_xres_ = XResQueryExtension(display_.get(), &event_base, &error_base) &&
                    XResQueryVersion(display_.get(), &major, &minor) &&
                    (major > 1 || (major == 1 && minor >= 2));
    }
    ~X11GameCheck() override {
        if (display_) linux::forget_display(display_.get());
    }

    bool game_in_front() override {
        if (!display_) return false;
        const auto window = front_window();
        if (!window) return false;
        const auto pid = window_pid(*window);
        return pid && process_is_game(*pid);
    }

  private:
    // One 32-bit item of a property, or nothing.
    std::optional<unsigned long> cardinal_property(Window window, Atom property, Atom type) {
        Atom actual_type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* raw = nullptr;
        const int status = XGetWindowProperty(display_.get(), window, property, 0, 1, False, type,
                                              &actual_type, &format, &count, &after, &raw);
        const std::unique_ptr<unsigned char, XFreeDeleter> data(raw);
        if (status != Success || actual_type != type || format != 32 || count < 1) {
            return std::nullopt;
        }
        // Xlib hands 32-bit items back as longs.
        return *reinterpret_cast<const unsigned long*>(data.get());
    }

    // The window manager's active window, else the keyboard focus.
    std::optional<Window> front_window() {
        const Window root = DefaultRootWindow(display_.get());
        if (auto active = cardinal_property(root, net_active_window_, XA_WINDOW);
            active && *active) {
            return static_cast<Window>(*active);
        }
        Window focus = None;
        int revert = 0;
        XGetInputFocus(display_.get(), &focus, &revert);
        if (focus == None || focus == PointerRoot || focus == root) return std::nullopt;
        return focus;
    }

    std::optional<pid_t> window_pid(Window window) {
        if (auto pid = server_pid(window)) return pid;
        // Without the server's word, the window's own claim, found on the
        // top-level window that carries it.
        const Window root = DefaultRootWindow(display_.get());
        for (int depth = 0; window != None && window != root && depth < 64; ++depth) {
            if (auto pid = cardinal_property(window, net_wm_pid_, XA_CARDINAL); pid && *pid) {
                return static_cast<pid_t>(*pid);
            }
            Window tree_root = None;
            Window parent = None;
            Window* children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(display_.get(), window, &tree_root, &parent, &children, &count)) {
                return std::nullopt;
            }
            if (children) XFree(children);
            window = parent;
        }
        return std::nullopt;
    }

    // The process of the client that created the window, as the server knows it
    // (local clients only).
    std::optional<pid_t> server_pid(Window window) {
        if (!has_xres_) return std::nullopt;
        XResClientIdSpec spec{window, XRES_CLIENT_ID_PID_MASK};
        long count = 0;
        XResClientIdValue* values = nullptr;
        if (XResQueryClientIds(display_.get(), 1, &spec, &count, &values) != Success) {
            return std::nullopt;
        }
        std::optional<pid_t> pid;
        for (long i = 0; i < count && !pid; ++i) {
            if (XResGetClientIdType(&values[i]) != XRES_CLIENT_ID_PID) continue;
            const pid_t value = XResGetClientPid(&values[i]);
            if (value > 0) pid = value;
        }
        XResClientIdsDestroy(count, values);
        return pid;
    }

    linux::DisplayPtr display_;
    Atom net_active_window_ = None;
    Atom net_wm_pid_ = None;
    bool has_xres_ = false;
};

}  // namespace

std::unique_ptr<helper::GameCheck> make_game_check() {
    return std::make_unique<X11GameCheck>();
}

}  // namespace pellora::platform
