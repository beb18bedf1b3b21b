#include "scan/capture.hpp"

#include <algorithm>
#include <cassert>

namespace pellora::scan {

std::optional<Rect> capture_area(Point cursor, const Rect& vs) {
    // 64-bit so that a cursor near the int32 limits cannot overflow.
    const std::int64_t vx = vs.x, vy = vs.y, cx = cursor.x, cy = cursor.y;
    const std::int64_t left = std::max<std::int64_t>(cx - capture_half_width, vx);
    const std::int64_t right = std::min<std::int64_t>(vx + vs.width, cx + capture_half_width);
    const std::int64_t top = std::max<std::int64_t>(cy - capture_half_height, vy);
    const std::int64_t bottom = std::min<std::int64_t>(vy + vs.height, cy + capture_half_height);
    if (right - left <= 0 || bottom - top <= 0) return std::nullopt;
    return Rect{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                static_cast<std::int32_t>(right - left), static_cast<std::int32_t>(bottom - top)};
}

std::optional<ScreenFrame> capture_region(scan::Screen& screen, Point cursor) {
    const auto area = capture_area(cursor, screen.virtual_screen());
    if (!area) return std::nullopt;
    auto frame = screen.grab(*area);
    if (frame && (frame->width != static_cast<std::uint32_t>(area->width) ||
                  frame->height != static_cast<std::uint32_t>(area->height) ||
                  frame->pixels.size() != std::size_t{frame->width} * frame->height * 4)) {
        return std::nullopt;  // a grab of another size would misplace every later step
    }
    return frame;
}

bool is_black_frame(const ScreenFrame& frame) {
    std::uint64_t sum = 0;
    std::uint64_t count = 0;
    const std::size_t size = frame.pixels.size();
    for (std::size_t offset = 0; offset + 3 <= size; offset += 64) {
        const std::uint8_t* p = frame.pixels.data() + offset;
        sum += luma(p[0], p[1], p[2]);
        ++count;
    }
    return count == 0 || sum / count < 4;
}

namespace {

void put_u16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void put_u32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

std::vector<std::uint8_t> encode_gray_bmp(std::span<const std::uint8_t> grey, std::uint32_t width,
                                          std::uint32_t height) {
    assert(grey.size() == std::size_t{width} * height);
    constexpr std::uint32_t header_size = 14 + 40 + 1024;
    const std::uint32_t stride = (width + 3) & ~3u;
    const std::uint32_t image_size = stride * height;
    std::vector<std::uint8_t> out(header_size + std::size_t{image_size}, 0);
    out[0] = 'B';
    out[1] = 'M';
    put_u32(out, 2, header_size + image_size);
    put_u32(out, 10, header_size);
    put_u32(out, 14, 40);
    put_u32(out, 18, width);
    put_u32(out, 22, height);
    put_u16(out, 26, 1);
    put_u16(out, 28, 8);
    put_u32(out, 34, image_size);
    put_u32(out, 46, 256);
    for (std::uint32_t i = 0; i < 256; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        out[54 + i * 4] = v;
        out[54 + i * 4 + 1] = v;
        out[54 + i * 4 + 2] = v;
    }
    for (std::uint32_t row = 0; row < height; ++row) {
        const std::uint8_t* src = grey.data() + std::size_t{height - 1 - row} * width;
        std::copy_n(src, width, out.begin() + header_size + std::size_t{row} * stride);
    }
    return out;
}

}  // namespace pellora::scan
