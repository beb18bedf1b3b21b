// The stand-in for the game on Windows (and under Wine), built as
// EscapeFromTarkov.exe: a window over the whole screen with a dark grid of
// items, and beside the pointer, while it rests on an item, the game's item
// tooltip (a dark panel under a thin bright top line, the name in a light bold
// font), painted through GDI as tests/tools/fake_game.cpp paints it on X11.
// Under Wine a screen grab sees only Wine's windows, so the game must be one.
//
// Options:
//   --items FILE   item names, one per line ('#' lines and blanks skipped)
//   --font-px N    tooltip name size in pixels (default 14)
//   --regular      regular instead of bold weight for the name
// It prints on stdout, one line each, flushed: "cell INDEX X Y W H NAME" for
// every item cell, "ready" once the window is shown, "tooltip X Y W H NAME"
// each time a tooltip has been painted (its panel, in screen pixels), "key down
// VK" / "key up VK" (hexadecimal virtual-key codes) for the keys it receives,
// and "active" / "inactive" when it gains or loses the foreground.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "support/item_names.hpp"

namespace {

struct Cell {
    RECT box;
    std::string name;
};

struct Tooltip {
    POINT pointer;
    std::size_t cell;
};

struct Game {
    std::vector<Cell> cells;
    std::optional<Tooltip> tooltip;
    int font_px = 14;
    bool bold = true;
    int width = 0, height = 0;
};

Game game;

[[noreturn]] void usage(const std::string& why) {
    std::fprintf(stderr, "fixture_game: %s\n", why.c_str());
    std::exit(2);
}

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::wstring wide(const std::string& utf8) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring out(std::size_t(std::max(n, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), n);
    return out;
}

std::vector<std::string> load_names(const std::string& file) {
    auto names = pellora::test::read_item_names(file);
    if (!names) usage("cannot read " + file);
    if (names->empty()) usage("the item list is empty");
    return *names;
}

void layout(const std::vector<std::string>& names, int cell) {
    const int cols = std::max(1, (game.width - 80) / cell);
    const int rows = std::max(1, (game.height - 80) / cell);
    for (int i = 0; i < cols * rows && i < int(names.size()); ++i) {
        const int x = 40 + (i % cols) * cell, y = 40 + (i / cols) * cell;
        game.cells.push_back({{x, y, x + cell, y + cell}, names[std::size_t(i)]});
        std::printf("cell %d %d %d %d %d %s\n", i, x, y, cell, cell, names[std::size_t(i)].c_str());
    }
}

void fill(HDC dc, int x, int y, int w, int h, int r, int g, int b) {
    const RECT box{x, y, x + w, y + h};
    HBRUSH brush = CreateSolidBrush(RGB(r, g, b));
    FillRect(dc, &box, brush);
    DeleteObject(brush);
}

// Cells a little lighter than the panel threshold, with flat item icons.
void paint_grid(HDC dc) {
    fill(dc, 0, 0, game.width, game.height, 26, 28, 27);
    for (std::size_t i = 0; i < game.cells.size(); ++i) {
        const RECT& c = game.cells[i].box;
        const int w = c.right - c.left, h = c.bottom - c.top;
        fill(dc, c.left, c.top, w, h, 96, 98, 94);
        fill(dc, c.left + 1, c.top + 1, w - 2, h - 2, 62, 64, 60);
        const int shade = 110 + int((i * 37) % 80);
        fill(dc, c.left + w / 5, c.top + h / 4, w * 3 / 5, h / 2, shade, shade - 8, shade - 20);
    }
}

// The panel starts 1 px right of and 13 px above the pointer, kept on the screen.
RECT paint_tooltip(HDC dc, const Tooltip& t) {
    HFONT font = CreateFontW(-game.font_px, 0, 0, 0, game.bold ? FW_BOLD : FW_NORMAL, 0, 0, 0,
                             DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                             ANTIALIASED_QUALITY, DEFAULT_PITCH, L"DejaVu Sans");
    HGDIOBJ old = SelectObject(dc, font);
    const std::wstring name = wide(game.cells[t.cell].name);
    SIZE text{};
    GetTextExtentPoint32W(dc, name.c_str(), int(name.size()), &text);
    const int w = text.cx + 24, h = std::max(44, int(text.cy) + 24);
    const int x = std::clamp(int(t.pointer.x) + 1, 0, std::max(0, game.width - w));
    const int y = std::clamp(int(t.pointer.y) - 13, 0, std::max(0, game.height - h));
    fill(dc, x, y, w, h, 14, 15, 14);
    fill(dc, x, y, w, 1, 196, 198, 184);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(226, 224, 210));
    TextOutW(dc, x + 12, y + (h - int(text.cy)) / 2, name.c_str(), int(name.size()));
    SelectObject(dc, old);
    DeleteObject(font);
    return {x, y, x + w, y + h};
}

void paint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    // Composed off screen, so a grab never sees a half-painted tooltip.
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, game.width, game.height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    paint_grid(memory);
    std::optional<RECT> panel;
    if (game.tooltip) panel = paint_tooltip(memory, *game.tooltip);
    BitBlt(dc, 0, 0, game.width, game.height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    EndPaint(window, &ps);
    GdiFlush();
    if (panel) {
        say("tooltip " + std::to_string(panel->left) + " " + std::to_string(panel->top) + " " +
            std::to_string(panel->right - panel->left) + " " +
            std::to_string(panel->bottom - panel->top) + " " + game.cells[game.tooltip->cell].name);
    }
}

// The item under the pointer gets its tooltip; anywhere else there is none.
bool hover(POINT p) {
    std::optional<Tooltip> next;
    for (std::size_t i = 0; i < game.cells.size(); ++i) {
        if (PtInRect(&game.cells[i].box, p)) next = Tooltip{p, i};
    }
    const bool changed = next.has_value() != game.tooltip.has_value() ||
                         (next && (next->pointer.x != game.tooltip->pointer.x ||
                                   next->pointer.y != game.tooltip->pointer.y));
    game.tooltip = next;
    return changed;
}

std::string hex(WPARAM vk) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%02X", unsigned(vk));
    return text;
}

LRESULT CALLBACK window_proc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
    switch (msg) {
        case WM_PAINT:
            paint(window);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_MOUSEMOVE:
            if (hover({short(LOWORD(lparam)), short(HIWORD(lparam))}))
                InvalidateRect(window, nullptr, FALSE);
            return 0;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            say("key down " + hex(wparam));
            return 0;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            say("key up " + hex(wparam));
            return 0;
        case WM_ACTIVATEAPP:
            say(wparam ? "active" : "inactive");
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window, msg, wparam, lparam);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string items;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--items" && i + 1 < argc) {
            items = argv[++i];
        } else if (a == "--font-px" && i + 1 < argc) {
            game.font_px = std::atoi(argv[++i]);
        } else if (a == "--regular") {
            game.bold = false;
        } else {
            usage("unknown option " + a);
        }
    }
    if (items.empty()) usage("--items FILE is required");
    game.width = GetSystemMetrics(SM_CXSCREEN);
    game.height = GetSystemMetrics(SM_CYSCREEN);
    layout(load_names(items), 64);

    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW wc{};
    wc.lpfnWndProc = window_proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"PelloraFixtureGame";
    if (!RegisterClassW(&wc)) usage("cannot register the window class");
    HWND window =
        CreateWindowExW(0, wc.lpszClassName, L"EscapeFromTarkov", WS_POPUP | WS_VISIBLE, 0, 0,
                        game.width, game.height, nullptr, nullptr, instance, nullptr);
    if (!window) usage("cannot create the window");
    SetForegroundWindow(window);
    UpdateWindow(window);
    say("ready");

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
