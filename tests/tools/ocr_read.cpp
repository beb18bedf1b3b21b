// Reads OCR images with the product's engine and settings, one JSON line each:
// {"image": NAME, "text": ..., "confidence": N}. Built for Linux and for Windows, so
// that both builds' engines can be handed the very same images and compared.
//   ocr_read TESSDATA_DIR [--repeat N] IMAGE.pbm...
// An image is a binary PBM (P4: 1 = black), the black-on-white image the scan worker
// hands the engine; a name ending in "-strip.pbm" is read as the strip beside the
// cursor (one line), any other as a detected box (a block). With --repeat N each
// image is read N times more and standard error gets the median time of one
// reading of each, and their sum: the engine's speed, apart from everything else.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ext/tesseract_engine.hpp"
#include "helper/scan_worker.hpp"
#include "scan/capture.hpp"
#include "scan/preprocess.hpp"

namespace {

namespace fs = std::filesystem;
using pellora::scan::GrayImage;

std::optional<GrayImage> read_pbm(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    GrayImage image;
    in >> magic >> image.width >> image.height;
    if (!in || magic != "P4" || image.width == 0 || image.height == 0) return std::nullopt;
    in.get();  // the one whitespace byte before the pixels
    const std::size_t row = (image.width + 7) / 8;
    std::vector<char> bits(row * image.height);
    if (!in.read(bits.data(), static_cast<std::streamsize>(bits.size()))) return std::nullopt;
    image.pixels.resize(std::size_t{image.width} * image.height);
    for (std::size_t y = 0; y < image.height; ++y) {
        for (std::size_t x = 0; x < image.width; ++x) {
            const bool black = (bits[y * row + x / 8] >> (7 - x % 8)) & 1;
            image.pixels[y * image.width + x] = black ? 0 : 255;
        }
    }
    return image;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: ocr_read TESSDATA_DIR [--repeat N] IMAGE.pbm...\n");
        return 2;
    }
    int first = 2, repeat = 0;
    if (std::string(argv[2]) == "--repeat" && argc > 4) {
        repeat = std::max(1, std::atoi(argv[3]));
        first = 4;
    }
    std::ifstream data_file(fs::path(argv[1]) / "eng.traineddata", std::ios::binary);
    const std::vector<std::uint8_t> language_data{std::istreambuf_iterator<char>(data_file), {}};
    auto made = pellora::ext::make_tesseract_factory()(argv[1], language_data);
    if (!made) {
        std::fprintf(stderr, "ocr_read: %s\n", made.error().c_str());
        return 1;
    }
    auto& engine = **made;
    pellora::helper::configure_engine(engine);
    std::optional<bool> reading_strips;  // the page mode written last
    double total_ms = 0;
    for (int i = first; i < argc; ++i) {
        const fs::path file = argv[i];
        const auto image = read_pbm(file);
        if (!image) {
            std::fprintf(stderr, "ocr_read: %s is no binary PBM image\n", argv[i]);
            return 1;
        }
        const bool strip = file.filename().string().ends_with("-strip.pbm");
        if (reading_strips != strip) {
            reading_strips = strip;
            engine.set_variable("tessedit_pageseg_mode", pellora::helper::page_mode(!strip));
        }
        const auto bmp = pellora::scan::encode_gray_bmp(image->pixels, image->width, image->height);
        const auto read = engine.recognize(bmp);
        std::printf("%s\n", nlohmann::json{{"image", file.filename().string()},
                                           {"text", read ? read->text : ""},
                                           {"confidence", read ? read->confidence : -1}}
                                .dump()
                                .c_str());
        if (repeat == 0) continue;
        std::vector<double> ms;
        for (int r = 0; r < repeat; ++r) {
            const auto t0 = std::chrono::steady_clock::now();
            engine.recognize(bmp);
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count());
        }
        total_ms += median(ms);
        std::fprintf(stderr, "time %s %.3f ms\n", file.filename().string().c_str(), median(ms));
    }
    if (repeat > 0) {
        std::fprintf(stderr, "time all %d images, one reading each: %.3f ms\n", argc - first,
                     total_ms);
    }
    return 0;
}
