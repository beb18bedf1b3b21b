// The web view shell on Win32 + WebView2, and its start: COM, the engine and
// its environment.
#include <windows.h>

#include <knownfolders.h>
#include <objbase.h>

#include <memory>
#include <span>

#include "platform/windows/webview2_runtime.hpp"
#include "platform/windows/webview2_window.hpp"
#include "platform/windows/webview_shell_windows.hpp"
#include "platform/windows/win32_util.hpp"
#include "webview/webview_shell.hpp"

namespace pellora::embedded {
extern const std::string_view webview2_bridge_connect_js;
}  // namespace pellora::embedded

namespace pellora::platform::windows {

namespace {

std::optional<Rect> monitor_rect(HMONITOR monitor) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!monitor || !GetMonitorInfoW(monitor, &info)) return std::nullopt;
    const RECT& r = info.rcMonitor;
    return Rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
}

struct ObjectDeleter {
    void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
using BitmapHandle = std::unique_ptr<std::remove_pointer_t<HBITMAP>, ObjectDeleter>;

// A 32x32 RGBA image as a window icon; none when the bytes are not one.
IconHandle icon_from_rgba(std::span<const std::uint8_t> rgba) {
    constexpr int side = 32;
    if (rgba.size() != side * side * 4) return nullptr;
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof(header);
    header.bV5Width = side;
    header.bV5Height = -side;  // top-down, as the bytes are
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    const HDC screen = GetDC(nullptr);
    BitmapHandle color(CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header),
                                        DIB_RGB_COLORS, &bits, nullptr, 0));
    ReleaseDC(nullptr, screen);
    if (!color || !bits) return nullptr;
    auto* pixels = static_cast<std::uint8_t*>(bits);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        pixels[i] = rgba[i + 2];  // B, G, R, A
        pixels[i + 1] = rgba[i + 1];
        pixels[i + 2] = rgba[i];
        pixels[i + 3] = rgba[i + 3];
    }
    BitmapHandle mask(CreateBitmap(side, side, 1, 1, nullptr));
    if (!mask) return nullptr;
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = static_cast<HBITMAP>(color.get());
    info.hbmMask = static_cast<HBITMAP>(mask.get());
    return IconHandle(CreateIconIndirect(&info));
}

// The loop's hand-over as the core wants it.
class PosterPort final : public webview::LoopPort {
  public:
    explicit PosterPort(MessageLoop::Poster poster) : poster_(std::move(poster)) {}
    bool post(std::function<void()> task) override { return poster_(std::move(task)); }
    bool closed() const override { return poster_.closed(); }
    void close() override { poster_.close(); }

  private:
    MessageLoop::Poster poster_;
};

}  // namespace

Webview2Shell::Webview2Shell(const webview::ShellConfig& config, const desktop::ShellHooks& hooks,
                             Microsoft::WRL::ComPtr<webview2::ICoreWebView2Environment> environment)
    : WebviewCore(config, hooks, std::make_shared<PosterPort>(loop.poster()),
                  embedded::webview2_bridge_connect_js),
      environment_(std::move(environment)),
      icon_(icon_from_rgba(config.icon_rgba_32x32)) {}

Webview2Shell::~Webview2Shell() {
    close();
}

std::optional<Rect> Webview2Shell::monitor_containing(Point physical) {
    return monitor_rect(MonitorFromPoint(POINT{physical.x, physical.y}, MONITOR_DEFAULTTONULL));
}

std::optional<Rect> Webview2Shell::primary_monitor() {
    return monitor_rect(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
}

Win32Window* Webview2Shell::native_window(std::string_view label) {
    // Every window of this shell is one of ours.
    auto* w = static_cast<Webview2Window*>(window(label));
    return w ? &w->window() : nullptr;
}

Result<std::unique_ptr<webview::EngineWindow>> Webview2Shell::open_window(
    const webview::WindowSetup& setup) {
    auto made = std::make_unique<Webview2Window>(setup, icon_.get(), environment_.Get());
    if (!made->window())
        return fail("the window system refused the window: " + error_text(GetLastError()));
    return std::unique_ptr<webview::EngineWindow>(std::move(made));
}

namespace {

// The engine's objects live in a single-threaded apartment on the loop thread.
class ComApartment {
  public:
    ComApartment() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComApartment() {
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    HRESULT result() const { return result_; }

  private:
    HRESULT result_;
};

Result<std::filesystem::path> engine_data_folder(const std::string& identifier) {
    const auto local = known_folder(FOLDERID_LocalAppData);
    if (!local) return fail("no local application data folder");
    const auto name = to_wide(identifier);
    if (!name || name->empty()) return fail("the application identifier is not a folder name");
    return *local / *name;
}

// Pumps messages until the engine's environment has arrived.
Result<Environment> wait_for_environment(const std::filesystem::path& folder) {
    std::optional<Result<Environment>> outcome;
    if (auto started = create_environment(
            folder, [&](Result<Environment> ready) { outcome = std::move(ready); });
        !started)
        return fail(started.error());
    MSG message;
    while (!outcome && GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (!outcome) return fail("the shell ended before the web engine started");
    return std::move(*outcome);
}

}  // namespace

}  // namespace pellora::platform::windows

namespace pellora::webview {

Result<> run_webview_shell(const ShellConfig& config, const desktop::ShellHooks& hooks) {
    namespace windows = platform::windows;
    const windows::ComApartment com;
    if (FAILED(com.result()))
        return fail("cannot start COM on the shell's thread: " +
                    windows::error_text(static_cast<DWORD>(com.result())));
    windows::make_per_monitor_dpi_aware();
    const auto folder = windows::engine_data_folder(config.identifier);
    if (!folder) return fail(folder.error());
    auto environment = windows::wait_for_environment(*folder);
    if (!environment) return fail(environment.error());
    return WebviewCore::run_for_good(
        std::make_unique<windows::Webview2Shell>(config, hooks, std::move(*environment)));
}

}  // namespace pellora::webview
