#!/usr/bin/env python3
"""Turns a raw square RGBA image (width*width*4 bytes, rows top to bottom) into a PNG.

    rgba_to_png.py IN.rgba OUT.png WIDTH
"""

import os
import struct
import sys
import zlib


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__.strip())
    source, target, width = sys.argv[1], sys.argv[2], int(sys.argv[3])
    with open(source, "rb") as f:
        pixels = f.read()
    stride = width * 4
    if width <= 0 or len(pixels) != stride * width:
        sys.exit(f"rgba_to_png: {source} holds {len(pixels)} bytes, not a {width}x{width} RGBA image")
    # Filter type 0 (none) before every row.
    raw = b"".join(b"\0" + pixels[y * stride:(y + 1) * stride] for y in range(width))
    header = struct.pack(">IIBBBBB", width, width, 8, 6, 0, 0, 0)  # 8-bit RGBA
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(target + ".part", "wb") as f:
        f.write(png)
    os.replace(target + ".part", target)


if __name__ == "__main__":
    main()
