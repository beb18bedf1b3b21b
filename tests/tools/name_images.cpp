// Writes each item name as the fixture game's tooltip shows it (DejaVu Sans through
// Pango, on the panel's colour) into a 24-bit BMP file per name, FOLDER/<index>.bmp
// in the list's order. The Win32 fixture game draws these instead of text of its
// own, so that under Wine the Windows build reads the pixels the Linux build reads.
//   name_images --items FILE --out FOLDER [--font-px N] [--regular]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/item_names.hpp"
#include "support/tooltip_painter.hpp"

int main(int argc, char** argv) {
    std::string items, out;
    pellora::test::TooltipStyle style;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--items" && i + 1 < argc) {
            items = argv[++i];
        } else if (a == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (a == "--font-px" && i + 1 < argc) {
            style.font_px = std::atoi(argv[++i]);
        } else if (a == "--regular") {
            style.bold = false;
        } else {
            std::fprintf(stderr, "name_images: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    const auto names = pellora::test::read_item_names(items);
    if (!names || out.empty() || style.font_px <= 0) {
        std::fprintf(stderr,
                     "usage: name_images --items FILE --out FOLDER [--font-px N] [--regular]\n");
        return 2;
    }
    std::filesystem::create_directories(out);
    for (std::size_t i = 0; i < names->size(); ++i) {
        const auto path = (std::filesystem::path(out) / (std::to_string(i) + ".bmp")).string();
        if (!pellora::test::write_name_image(path, style, (*names)[i])) {
            std::fprintf(stderr, "name_images: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
