#include <windows.h>

#include <cstring>
#include <utility>

#include "platform/helper_devices.hpp"

namespace pellora::platform {
namespace {

// The GDI objects of one grab. Declared in acquisition order, so leaving scope
// releases them in the reverse: previous object selected back, DIB deleted,
// memory context deleted, screen context released.
class ScreenDc {
  public:
    ScreenDc() : dc_(GetDC(nullptr)) {}
    ~ScreenDc() {
        if (dc_) ReleaseDC(nullptr, dc_);
    }
    ScreenDc(const ScreenDc&) = delete;
    ScreenDc& operator=(const ScreenDc&) = delete;
    HDC get() const { return dc_; }

  private:
    HDC dc_;
};

class MemoryDc {
  public:
    explicit MemoryDc(HDC compatible) : dc_(CreateCompatibleDC(compatible)) {}
    ~MemoryDc() {
        if (dc_) DeleteDC(dc_);
    }
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;
    HDC get() const { return dc_; }

  private:
    HDC dc_;
};

class Dib {
  public:
    Dib(HDC dc, std::int32_t width, std::int32_t height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;  // top-down rows
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        bitmap_ = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    }
    ~Dib() {
        if (bitmap_) DeleteObject(bitmap_);
    }
    Dib(const Dib&) = delete;
    Dib& operator=(const Dib&) = delete;
    HBITMAP get() const { return bitmap_; }
    const void* bits() const { return bits_; }

  private:
    HBITMAP bitmap_ = nullptr;
    void* bits_ = nullptr;
};

class Selection {
  public:
    Selection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
    ~Selection() {
        if (previous_) SelectObject(dc_, previous_);
    }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;
    explicit operator bool() const { return previous_ != nullptr; }

  private:
    HDC dc_;
    HGDIOBJ previous_;
};

class WindowsScreen final : public scan::Screen {
  public:
    std::optional<Point> cursor_position() override {
        POINT point{};
        if (!GetCursorPos(&point)) return std::nullopt;
        return Point{point.x, point.y};
    }

    Rect virtual_screen() override {
        Rect rect;
        rect.x = GetSystemMetrics(SM_XVIRTUALSCREEN);
        rect.y = GetSystemMetrics(SM_YVIRTUALSCREEN);
        rect.width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
        rect.height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
        return rect;
    }

    std::optional<scan::ScreenFrame> grab(const Rect& area) override {
        if (area.width <= 0 || area.height <= 0) return std::nullopt;
        const ScreenDc screen;
        if (!screen.get()) return std::nullopt;
        const MemoryDc memory(screen.get());
        if (!memory.get()) return std::nullopt;
        const Dib dib(screen.get(), area.width, area.height);
        if (!dib.get() || !dib.bits()) return std::nullopt;
        const Selection selected(memory.get(), dib.get());
        if (!selected) return std::nullopt;
        if (!BitBlt(memory.get(), 0, 0, area.width, area.height, screen.get(), area.x, area.y,
                    SRCCOPY)) {
            return std::nullopt;
        }
        // The DIB's memory is read directly: let GDI finish any batched drawing first.
        GdiFlush();

        scan::ScreenFrame frame;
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
