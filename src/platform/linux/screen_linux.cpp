// Screen grabs of the root window: MIT-SHM when the server can share memory
// with us, XGetImage otherwise. The connection is opened lazily on the thread
// that first uses it (the scan worker), since an Xlib connection is not
// thread-safe and the object is created elsewhere.
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>
#include <mutex>

#include "platform/helper_devices.hpp"
#include "platform/linux/x11_display.hpp"

// After Xlib, which it builds on.
#include <X11/extensions/XShm.h>

namespace pellora::platform {
namespace {

// X errors on our connection (a grab racing a mode change, a server that cannot
// attach our segment) must fail the call, not end the process. The handler runs
// on the thread that made the failing request, so the trap is per thread.
thread_local Display* trapped_display = nullptr;
thread_local bool trapped_error = false;
XErrorHandler previous_handler = nullptr;

int trap_errors(Display* display, XErrorEvent* event) {
    if (display == trapped_display) {
        trapped_error = true;
        return 0;
    }
    return previous_handler ? previous_handler(display, event) : 0;
}

class ErrorTrap {
  public:
    explicit ErrorTrap(Display* display) {
        static std::once_flag installed;
        std::call_once(installed, [] { previous_handler = XSetErrorHandler(trap_errors); });
        trapped_display = display;
        trapped_error = false;
    }
    ~ErrorTrap() { trapped_display = nullptr; }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;
    bool failed() const { return trapped_error; }
};

// A shared-memory segment attached to the server; removed from the system as
// soon as both sides hold it, so nothing outlives the process.
class ShmSegment {
  public:
    static std::unique_ptr<ShmSegment> create(Display* display, std::size_t size) {
        auto seg = std::unique_ptr<ShmSegment>(new ShmSegment(display, size));
        return seg->ok_ ? std::move(seg) : nullptr;
    }
    ~ShmSegment() {
        if (attached_) {
            XShmDetach(display_, &info_);
            XSync(display_, False);
        }
        if (info_.shmaddr != reinterpret_cast<char*>(-1)) shmdt(info_.shmaddr);
        if (info_.shmid >= 0 && !removed_) shmctl(info_.shmid, IPC_RMID, nullptr);
    }
    ShmSegment(const ShmSegment&) = delete;
    ShmSegment& operator=(const ShmSegment&) = delete;

    XShmSegmentInfo* info() { return &info_; }
    std::size_t size() const { return size_; }

  private:
    ShmSegment(Display* display, std::size_t size) : display_(display), size_(size) {
        info_.shmaddr = reinterpret_cast<char*>(-1);
        info_.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
        if (info_.shmid < 0) return;
        info_.shmaddr = static_cast<char*>(shmat(info_.shmid, nullptr, 0));
        if (info_.shmaddr == reinterpret_cast<char*>(-1)) return;
        info_.readOnly = False;
        ErrorTrap trap(display_);
        attached_ = XShmAttach(display_, &info_) && (XSync(display_, False), !trap.failed());
        if (!attached_) return;
        removed_ = shmctl(info_.shmid, IPC_RMID, nullptr) == 0;
        ok_ = true;
    }

    Display* display_;
    std::size_t size_;
    XShmSegmentInfo info_{};
    bool attached_ = false;
    bool removed_ = false;
    bool ok_ = false;
};

// An XImage header over memory it does not own (a shared segment).
struct BorrowedImageDestroyer {
    void operator()(XImage* image) const {
        if (!image) return;
        image->data = nullptr;
        image->obdata = nullptr;
        XDestroyImage(image);
    }
};
using BorrowedImagePtr = std::unique_ptr<XImage, BorrowedImageDestroyer>;

int mask_shift(unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Copies an image into B,G,R,X rows; the common 32-bit little-endian layout is a plain copy.
scan::ScreenFrame to_frame(XImage* image, const Rect& area) {
    scan::ScreenFrame frame;
    frame.left = area.x;
    frame.top = area.y;
    frame.width = static_cast<std::uint32_t>(area.width);
    frame.height = static_cast<std::uint32_t>(area.height);
    const std::size_t row_bytes = std::size_t{frame.width} * 4;
    frame.pixels.resize(row_bytes * frame.height);
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                        image->red_mask == 0xff0000 && image->green_mask == 0xff00 &&
                        image->blue_mask == 0xff;
    for (std::uint32_t y = 0; y < frame.height; ++y) {
        std::uint8_t* dst = frame.pixels.data() + y * row_bytes;
        if (direct) {
            std::memcpy(dst, image->data + std::size_t{y} * image->bytes_per_line, row_bytes);
            continue;
        }
        const unsigned long masks[3] = {image->blue_mask, image->green_mask, image->red_mask};
        for (std::uint32_t x = 0; x < frame.width; ++x) {
            const unsigned long pixel = XGetPixel(image, static_cast<int>(x), static_cast<int>(y));
            for (int c = 0; c < 3; ++c) {
                const unsigned long bits = masks[c] >> mask_shift(masks[c]);
                const unsigned long v = (pixel & masks[c]) >> mask_shift(masks[c]);
                dst[x * 4 + c] = static_cast<std::uint8_t>(bits ? v * 255 / bits : 0);
            }
            dst[x * 4 + 3] = 0;
        }
    }
    return frame;
}

class X11Screen final : public scan::Screen {
  public:
    ~X11Screen() override {
        segment_.reset();  // detaches while the connection is still open
    }

    std::optional<Point> cursor_position() override {
        if (!ensure()) return std::nullopt;
        Window root_return, child;
        int rx, ry, wx, wy;
        unsigned int mask;
        if (!XQueryPointer(display_.get(), root_, &root_return, &child, &rx, &ry, &wx, &wy,
                           &mask)) {
            return std::nullopt;  // the pointer is on another screen
        }
        return Point{rx, ry};
    }

    Rect virtual_screen() override {
        if (!ensure()) return {};
        Window root_return;
        int x, y;
        unsigned int width, height, border, depth;
        ErrorTrap trap(display_.get());
        if (!XGetGeometry(display_.get(), root_, &root_return, &x, &y, &width, &height, &border,
                          &depth) ||
            trap.failed()) {
            return {};
        }
        return {x, y, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
    }

    std::optional<scan::ScreenFrame> grab(const Rect& area) override {
        if (!ensure() || area.width <= 0 || area.height <= 0) return std::nullopt;
        if (use_shm_) {
            if (auto frame = grab_shm(area)) return frame;
        }
        ErrorTrap trap(display_.get());
        linux::ImagePtr image(XGetImage(display_.get(), root_, area.x, area.y,
                                        static_cast<unsigned>(area.width),
                                        static_cast<unsigned>(area.height), AllPlanes, ZPixmap));
        if (!image || trap.failed()) return std::nullopt;
        return to_frame(image.get(), area);
    }

  private:
    bool ensure() {
        if (display_) return true;
        display_ = linux::open_display();
        if (!display_) return false;
        root_ = DefaultRootWindow(display_.get());
        use_shm_ = XShmQueryExtension(display_.get());
        return true;
    }

    std::optional<scan::ScreenFrame> grab_shm(const Rect& area) {
        Display* d = display_.get();
        const int screen = DefaultScreen(d);
        BorrowedImagePtr image(XShmCreateImage(
            d, DefaultVisual(d, screen), DefaultDepth(d, screen), ZPixmap, nullptr, nullptr,
            static_cast<unsigned>(area.width), static_cast<unsigned>(area.height)));
        if (!image) return std::nullopt;
        const std::size_t needed = std::size_t(image->bytes_per_line) * image->height;
        if (!segment_ || segment_->size() < needed) {
            segment_.reset();
            segment_ = ShmSegment::create(d, needed);
            if (!segment_) {
                use_shm_ = false;  // this server cannot share memory with us
                return std::nullopt;
            }
        }
        image->data = segment_->info()->shmaddr;
        image->obdata = reinterpret_cast<char*>(segment_->info());
        ErrorTrap trap(d);
        if (!XShmGetImage(d, root_, image.get(), area.x, area.y, AllPlanes) || trap.failed()) {
            return std::nullopt;
        }
        return to_frame(image.get(), area);
    }

    linux::DisplayPtr display_;
    Window root_ = 0;
    bool use_shm_ = false;
    std::unique_ptr<ShmSegment> segment_;
};

}  // namespace

std::unique_ptr<scan::Screen> make_screen() {
    return std::make_unique<X11Screen>();
}

}  // namespace pellora::platform
