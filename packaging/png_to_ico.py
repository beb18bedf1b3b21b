#!/usr/bin/env python3
"""Wraps square PNGs of at most 256x256 pixels, one per size, in a Windows icon (.ico).

    png_to_ico.py OUT.ico IN.png...
"""

import os
import struct
import sys


def read_png(source):
    with open(source, "rb") as f:
        png = f.read()
    if png[:8] != b"\x89PNG\r\n\x1a\n" or png[12:16] != b"IHDR":
        sys.exit(f"png_to_ico: {source} is not a PNG")
    width, height, depth, colour = struct.unpack(">IIBB", png[16:26])
    if width != height or not 0 < width <= 256:
        sys.exit(f"png_to_ico: {source} is {width}x{height}; an icon image is square, at most 256 wide")
    # Windows reads PNG icon entries only as 32-bit RGBA.
    if (depth, colour) != (8, 6):
        sys.exit(f"png_to_ico: {source} is not 8-bit RGBA")
    return width, png


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__.strip())
    target = sys.argv[1]
    images = sorted(read_png(source) for source in sys.argv[2:])
    sizes = [width for width, _ in images]
    if len(set(sizes)) != len(sizes):
        sys.exit(f"png_to_ico: two images of one size among {sizes}")
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries = b""
    for width, png in images:
        size = width % 256  # 0 stands for 256
        entries += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(png), offset)
        offset += len(png)
    with open(target + ".part", "wb") as f:
        f.write(header + entries + b"".join(png for _, png in images))
    os.replace(target + ".part", target)


if __name__ == "__main__":
    main()
