#include <cstring>

#include "platform/helper_platform.hpp"
#include "platform/linux/x11_display.hpp"

namespace pellora::platform {
namespace {

class X11Screen final : public Screen {
public:
    std::optional<Point> cursor_position() override {
        if (!ensure()) return std::nullopt;
        Window root_return, child;
        int rx, ry, wx, wy;
        unsigned int mask;
        if (!XQueryPointer(display_.get(), DefaultRootWindow(display_.get()), &root_return, &child,
                           &rx, &ry, &wx, &wy, &mask)) {
            return std::nullopt;
        }
        return Point{rx, ry};
    }
    Rect virtual_screen() override {
        if (!ensure()) return {};
        ::Screen* s = DefaultScreenOfDisplay(display_.get());
        return {0, 0, WidthOfScreen(s), HeightOfScreen(s)};
    }
    std::optional<flea::ScreenFrame> grab(const Rect& area) override {
        if (!ensure()) return std::nullopt;
        x11::ImagePtr image(XGetImage(display_.get(), DefaultRootWindow(display_.get()), area.x, area.y,
                                  static_cast<unsigned>(area.width),
                                  static_cast<unsigned>(area.height), AllPlanes, ZPixmap));
        if (!image) return std::nullopt;
        if (image->bits_per_pixel != 32) return std::nullopt;
        flea::ScreenFrame frame;
        frame.left = area.x;
        frame.top = area.y;
        frame.width = static_cast<std::uint32_t>(area.width);
        frame.height = static_cast<std::uint32_t>(area.height);
        const std::size_t row_bytes = frame.width * 4u;
        frame.pixels.resize(row_bytes * frame.height);
        for (std::uint32_t y = 0; y < frame.height; ++y) {
            std::memcpy(frame.pixels.data() + y * row_bytes,
                        image->data + static_cast<std::size_t>(y) * image->bytes_per_line, row_bytes);
        }
        return frame;
    }

private:
    bool ensure() {
        if (!display_) display_ = x11::open_display();
        return static_cast<bool>(display_);
    }
    x11::DisplayPtr display_;
};

}  // namespace

std::unique_ptr<Screen> make_screen() { return std::make_unique<X11Screen>(); }

}  // namespace pellora::platform
