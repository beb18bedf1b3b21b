#include <cstring>
#include <utility>

#include "platform/helper_devices.hpp"
#include "platform/windows/win32_api.hpp"

namespace pellora::platform {
namespace {

// The GDI objects of one grab. Declared in acquisition order, so leaving scope
// releases them in the reverse: previous object selected back, DIB deleted,
// memory context deleted, screen context released.
class ScreenDc {
  public:
    ScreenDc() : dc_(win32::GetDC(nullptr)) {}
    ~ScreenDc() {
        if (dc_) win32::ReleaseDC(nullptr, dc_);
    }
    ScreenDc(const ScreenDc&) = delete;
    ScreenDc& operator=(const ScreenDc&) = delete;
    win32::HDC get() const { return dc_; }

  private:
    win32::HDC dc_;
};

class MemoryDc {
  public:
    explicit MemoryDc(win32::HDC compatible) : dc_(win32::CreateCompatibleDC(compatible)) {}
    ~MemoryDc() {
        if (dc_) win32::DeleteDC(dc_);
    }
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;
    win32::HDC get() const { return dc_; }

  private:
    win32::HDC dc_;
};

class Dib {
  public:
    Dib(win32::HDC dc, std::int32_t width, std::int32_t height) {
        win32::BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(win32::BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;  // top-down rows
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = win32::bi_rgb;
        bitmap_ = win32::CreateDIBSection(dc, &info, win32::dib_rgb_colors, &bits_, nullptr, 0);
    }
    ~Dib() {
        if (bitmap_) win32::DeleteObject(bitmap_);
    }
    Dib(const Dib&) = delete;
    Dib& operator=(const Dib&) = delete;
    win32::HBITMAP get() const { return bitmap_; }
    const void* bits() const { return bits_; }

  private:
    win32::HBITMAP bitmap_ = nullptr;
    void* bits_ = nullptr;
};

class Selection {
  public:
    Selection(win32::HDC dc, win32::HGDIOBJ object)
        : dc_(dc), previous_(win32::SelectObject(dc, object)) {}
    ~Selection() {
        if (previous_) win32::SelectObject(dc_, previous_);
    }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;
    explicit operator bool() const { return previous_ != nullptr; }

  private:
    win32::HDC dc_;
    win32::HGDIOBJ previous_;
};

class WindowsScreen final : public scan::Screen {
  public:
    std::optional<Point> cursor_position() override {
        win32::POINT point{};
        if (!win32::GetCursorPos(&point)) return std::nullopt;
        return Point{point.x, point.y};
    }

    Rect virtual_screen() override {
        Rect rect;
        rect.x = win32::GetSystemMetrics(win32::sm_xvirtualscreen);
        rect.y = win32::GetSystemMetrics(win32::sm_yvirtualscreen);
        rect.width = win32::GetSystemMetrics(win32::sm_cxvirtualscreen);
        rect.height = win32::GetSystemMetrics(win32::sm_cyvirtualscreen);
        return rect;
    }

    std::optional<flea::ScreenFrame> grab(const Rect& area) override {
        if (area.width <= 0 || area.height <= 0) return std::nullopt;
        const ScreenDc screen;
        if (!screen.get()) return std::nullopt;
        const MemoryDc memory(screen.get());
        if (!memory.get()) return std::nullopt;
        const Dib dib(screen.get(), area.width, area.height);
        if (!dib.get() || !dib.bits()) return std::nullopt;
        const Selection selected(memory.get(), dib.get());
        if (!selected) return std::nullopt;
        if (!win32::BitBlt(memory.get(), 0, 0, area.width, area.height, screen.get(), area.x,
                           area.y, win32::srccopy)) {
            return std::nullopt;
        }
        // The DIB's memory is read directly: let GDI finish any batched drawing first.
        win32::GdiFlush();

        flea::ScreenFrame frame;
        frame.left = area.x;
        frame.top = area.y;
        frame.width = static_cast<std::uint32_t>(area.width);
        frame.height = static_cast<std::uint32_t>(area.height);
        frame.pixels.resize(std::size_t{frame.width} * 4 * frame.height);
        std::memcpy(frame.pixels.data(), dib.bits(), frame.pixels.size());
        return frame;
    }
};

}  // namespace

std::unique_ptr<scan::Screen> make_screen() {
    return std::make_unique<WindowsScreen>();
}

}  // namespace pellora::platform
