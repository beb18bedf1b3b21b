// The stand-in for the game on Windows (and under Wine), built as
// EscapeFromTarkov.exe: a window over the whole screen with the game's stash, and
// beside the pointer, while it rests on an item, the game's item tooltip, drawn
// where and as the game draws it (support/game_scene.hpp), as the X11 fixture game
// draws it. The names are images that tests/tools/name_images made with the X11
// fixture's painter: the game's text is antialiased, which Wine's GDI text is not,
// so the Windows build reads the very pixels the Linux build reads. Under Wine a
// screen grab sees only Wine's windows, so the game must be one.
//
// Options:
//   --items FILE         item names, one per line ('#' lines and blanks skipped)
//   --name-images DIR    DIR/<index>.bmp: each name as its tooltip shows it
//   --cell N             stash cell pitch in pixels (default 64)
//   --backdrop-image F   the busy backdrop, as tests/tools/name_images drew it for
//                        this screen size and pitch; without it the flat one
//   --name-box KIND      dark (default), light or alternate: the small boxes' fill,
//                        as name_images was told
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

#include "support/game_scene.hpp"
#include "support/item_names.hpp"

namespace {

using pellora::test::Box;
using pellora::test::Rgb;

struct Tooltip {
    POINT pointer;
    std::size_t cell;
};

struct Game {
    pellora::test::GameScreen screen;
    std::vector<pellora::test::StashCell> cells;
    std::vector<HBITMAP> names;  // one per cell, owned for the program's life
    HBITMAP backdrop = nullptr;  // the busy backdrop's picture, or paint `screen`
    pellora::test::NameBox name_box = pellora::test::NameBox::dark;
    std::optional<Tooltip> tooltip;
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

std::vector<std::string> load_names(const std::string& file) {
    auto names = pellora::test::read_item_names(file);
    if (!names) usage("cannot read " + file);
    if (names->empty()) usage("the item list is empty");
    return *names;
}

HBITMAP load_bitmap(const std::string& file) {
    const HANDLE image = LoadImageA(nullptr, file.c_str(), IMAGE_BITMAP, 0, 0,
                                    LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    if (!image) usage("cannot load " + file);
    return static_cast<HBITMAP>(image);
}

void layout(const std::vector<std::string>& names, int cell, const std::string& images,
            const std::string& backdrop) {
    // The busy backdrop's items lie where the picture shows them: its layout needs no labels.
    const auto kind =
        backdrop.empty() ? pellora::test::Backdrop::flat : pellora::test::Backdrop::busy;
    game.screen = pellora::test::game_screen(kind, game.width, game.height, cell, names);
    game.cells = game.screen.items;
    if (!backdrop.empty()) game.backdrop = load_bitmap(backdrop);
    for (std::size_t i = 0; i < game.cells.size(); ++i) {
        const auto& [x, y, w, h] = game.cells[i].box;
        std::printf("cell %zu %d %d %d %d %s\n", i, x, y, w, h, game.cells[i].name.c_str());
        game.names.push_back(load_bitmap(images + "\\" + std::to_string(i) + ".bmp"));
    }
}

void fill(HDC dc, const Box& b, Rgb c) {
    const RECT box{b.x, b.y, b.x + b.w, b.y + b.h};
    HBRUSH brush = CreateSolidBrush(RGB(c.r, c.g, c.b));
    FillRect(dc, &box, brush);
    DeleteObject(brush);
}

void blit(HDC dc, HBITMAP bitmap, int x, int y) {
    BITMAP size{};
    GetObjectW(bitmap, sizeof size, &size);
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, bitmap);
    BitBlt(dc, x, y, size.bmWidth, size.bmHeight, source, 0, 0, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
}

RECT paint_tooltip(HDC dc, const Tooltip& t) {
    HBITMAP name = game.names[t.cell];
    BITMAP size{};
    GetObjectW(name, sizeof size, &size);
    const auto layout = pellora::test::layout_tooltip(game.width, game.height, t.pointer.x,
                                                      t.pointer.y, size.bmWidth, size.bmHeight);
    const Box& p = layout.panel;
    fill(dc, p,
         pellora::test::tooltip_fill(layout.narrow,
                                     pellora::test::light_box_for(game.name_box, t.cell)));
    fill(dc, {p.x, p.y, p.w, 1}, pellora::test::top_line_colour);
    blit(dc, name, layout.text_x, layout.text_y);
    return {p.x, p.y, p.x + p.w, p.y + p.h};
}

void paint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    // Composed off screen, so a grab never sees a half-painted tooltip.
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, game.width, game.height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    if (game.backdrop) {
        blit(memory, game.backdrop, 0, 0);
    } else {
        for (const auto& [box, colour, hatch] : game.screen.boxes) fill(memory, box, colour);
    }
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
        if (game.cells[i].box.contains(p.x, p.y)) next = Tooltip{p, i};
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
    std::string items, images, backdrop;
    int cell = 64;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--items" && i + 1 < argc) {
            items = argv[++i];
        } else if (a == "--name-images" && i + 1 < argc) {
            images = argv[++i];
        } else if (a == "--cell" && i + 1 < argc) {
            cell = std::max(16, std::atoi(argv[++i]));
        } else if (a == "--backdrop-image" && i + 1 < argc) {
            backdrop = argv[++i];
        } else if (a == "--name-box" && i + 1 < argc) {
            const auto kind = pellora::test::name_box_named(argv[++i]);
            if (!kind) usage("--name-box is dark, light or alternate");
            game.name_box = *kind;
        } else {
            usage("unknown option " + a);
        }
    }
    if (items.empty() || images.empty()) usage("--items FILE and --name-images DIR are required");
    game.width = GetSystemMetrics(SM_CXSCREEN);
    game.height = GetSystemMetrics(SM_CYSCREEN);
    layout(load_names(items), cell, images, backdrop);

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
