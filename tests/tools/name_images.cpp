// Writes what the Win32 fixture game shows, as the X11 fixture's painter draws it,
// so that under Wine the Windows build reads the pixels the Linux build reads:
// each item name as its tooltip shows it (DejaVu Sans through Pango, on its
// tooltip's fill) into a 24-bit BMP file per name, FOLDER/<index>.bmp in the list's
// order, and with --backdrop-image the busy backdrop of a W x H screen.
//   name_images --items FILE --out FOLDER [--font-px N] [--regular]
//               [--name-box dark|light|alternate]
//               [--backdrop-image FILE --size W H --cell N]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/catalogue_rows.hpp"
#include "support/game_scene.hpp"
#include "support/item_names.hpp"
#include "support/tooltip_painter.hpp"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: name_images --items FILE --out FOLDER [--font-px N] [--regular]\n"
                 "                   [--name-box dark|light|alternate]\n"
                 "                   [--backdrop-image FILE --size W H --cell N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string items, out, backdrop_image;
    pellora::test::TooltipStyle style;
    auto name_box = pellora::test::NameBox::dark;
    int width = 0, height = 0, cell = 63;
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
        } else if (a == "--name-box" && i + 1 < argc) {
            const auto kind = pellora::test::name_box_named(argv[++i]);
            if (!kind) return usage();
            name_box = *kind;
        } else if (a == "--backdrop-image" && i + 1 < argc) {
            backdrop_image = argv[++i];
        } else if (a == "--size" && i + 2 < argc) {
            width = std::atoi(argv[++i]);
            height = std::atoi(argv[++i]);
        } else if (a == "--cell" && i + 1 < argc) {
            cell = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "name_images: unknown option %s\n", a.c_str());
            return usage();
        }
    }
    const auto names = pellora::test::read_item_names(items);
    if (!names || out.empty() || style.font_px <= 0) return usage();
    if (!backdrop_image.empty() && (width <= 0 || height <= 0 || cell < 16)) return usage();
    std::filesystem::create_directories(out);
    for (std::size_t i = 0; i < names->size(); ++i) {
        const auto path = (std::filesystem::path(out) / (std::to_string(i) + ".bmp")).string();
        style.light_box = pellora::test::light_box_for(name_box, i);
        if (!pellora::test::write_name_image(path, style, (*names)[i])) {
            std::fprintf(stderr, "name_images: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    if (!backdrop_image.empty()) {
        const auto screen = pellora::test::busy_screen(width, height, cell, *names,
                                                       pellora::test::catalogue_short_names());
        if (!pellora::test::write_screen_image(backdrop_image, screen, width, height)) {
            std::fprintf(stderr, "name_images: cannot write %s\n", backdrop_image.c_str());
            return 1;
        }
    }
    return 0;
}
