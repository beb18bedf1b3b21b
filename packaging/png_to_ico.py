#!/usr/bin/env python3
"""Wraps a square PNG of at most 256x256 pixels in a Windows icon (.ico) of one image.

    png_to_ico.py IN.png OUT.ico
"""

import os
import struct
import sys


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip())
    source, target = sys.argv[1], sys.argv[2]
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
    size = width % 256  # 0 stands for 256
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(png), 6 + 16)
    with open(target + ".part", "wb") as f:
        f.write(header + entry + png)
    os.replace(target + ".part", target)


if __name__ == "__main__":
    main()
