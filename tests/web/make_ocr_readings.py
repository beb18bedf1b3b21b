#!/usr/bin/env python3
"""Writes tests/web/data/ocr_readings.json: real Tesseract readings of catalogue
names drawn as light text on a dark tooltip background, prepared roughly as the
helper prepares a tooltip (grey, enlarged threefold, Otsu threshold, dark text on
white, white border) and read as one line with the helper's character whitelist.

Needs ImageMagick (convert), libtesseract 5 and eng.traineddata; rerun it when the
catalogue changes:  python3 tests/web/make_ocr_readings.py
"""

import ctypes
import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
CATALOGUE = os.path.join(ROOT, "web", "overlay", "flea", "catalogue.js")
OUT = os.path.join(HERE, "data", "ocr_readings.json")
TESSDATA = os.environ.get("TESSDATA_PREFIX", "/usr/share/tesseract-ocr/5/tessdata")
WHITELIST = b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 -.()'/&+"

# Small UI sizes, where OCR slips happen; fonts cycle with the names. Every name
# is drawn twice: clean, and rough (smaller, on a noisy background).
STYLES = [
    ("DejaVu-Sans-Condensed", 11),
    ("DejaVu-Sans", 10),
    ("DejaVu-Sans-Condensed-Bold", 12),
    ("DejaVu-Sans", 9),
]
ROUGH_STYLES = [
    ("DejaVu-Sans-Condensed", 9),
    ("DejaVu-Sans", 8),
]


def names():
    script = f"process.stdout.write(JSON.stringify(require({json.dumps(CATALOGUE)}).map((i) => i.name)))"
    return json.loads(subprocess.run(["node", "-e", script], check=True, capture_output=True).stdout)


def render(text, font, size, rough=False):
    """Grey enlarged image of the text as (width, height, bytes)."""
    noise = ["-seed", "7", "-attenuate", "0.7", "+noise", "Gaussian"] if rough else []
    pgm = subprocess.run(
        ["convert", "-background", "#141516", "-fill", "#c9c8bd", "-font", font, "-pointsize", str(size),
         "-bordercolor", "#141516", "-border", "4", "label:" + text.replace("\\", "\\\\").replace("@", "\\@"),
         *noise, "-colorspace", "gray", "-resize", "300%", "-depth", "8", "pgm:-"],
        check=True, capture_output=True).stdout
    fields = pgm.split(maxsplit=4)
    width, height = int(fields[1]), int(fields[2])
    return width, height, fields[4][-width * height:]


def otsu(pixels):
    histogram = [0] * 256
    for p in pixels:
        histogram[p] += 1
    total = len(pixels)
    weighted = sum(i * h for i, h in enumerate(histogram))
    best, threshold, below, below_sum = -1.0, 0, 0, 0
    for t in range(256):
        below += histogram[t]
        below_sum += t * histogram[t]
        if below == 0 or below == total:
            continue
        m0 = below_sum / below
        m1 = (weighted - below_sum) / (total - below)
        between = below * (total - below) * (m0 - m1) ** 2
        if between > best:
            best, threshold = between, t
    return threshold


def prepare(width, height, grey, border=10):
    t = otsu(grey)
    out_w = width + 2 * border
    rows = [bytes([255]) * out_w] * border
    for y in range(height):
        line = grey[y * width:(y + 1) * width]
        rows.append(bytes([255]) * border + bytes(0 if p > t else 255 for p in line) + bytes([255]) * border)
    rows += [bytes([255]) * out_w] * border
    return out_w, height + 2 * border, b"".join(rows)


class Tesseract:
    def __init__(self):
        lib = ctypes.CDLL("libtesseract.so.5")
        lib.TessBaseAPICreate.restype = ctypes.c_void_p
        lib.TessBaseAPIInit3.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p]
        lib.TessBaseAPISetVariable.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p]
        lib.TessBaseAPISetImage.argtypes = [ctypes.c_void_p, ctypes.c_char_p] + [ctypes.c_int] * 4
        lib.TessBaseAPIGetUTF8Text.argtypes = [ctypes.c_void_p]
        lib.TessBaseAPIGetUTF8Text.restype = ctypes.c_void_p
        lib.TessDeleteText.argtypes = [ctypes.c_void_p]
        lib.TessBaseAPIDelete.argtypes = [ctypes.c_void_p]
        self.lib = lib
        self.api = lib.TessBaseAPICreate()
        if lib.TessBaseAPIInit3(self.api, TESSDATA.encode(), b"eng") != 0:
            raise RuntimeError(f"cannot load eng.traineddata from {TESSDATA}")
        lib.TessBaseAPISetVariable(self.api, b"user_defined_dpi", b"300")
        lib.TessBaseAPISetVariable(self.api, b"tessedit_char_whitelist", WHITELIST)
        lib.TessBaseAPISetVariable(self.api, b"tessedit_pageseg_mode", b"7")

    def read(self, width, height, pixels):
        self.lib.TessBaseAPISetImage(self.api, pixels, width, height, 1, width)
        text = self.lib.TessBaseAPIGetUTF8Text(self.api)
        try:
            return ctypes.string_at(text).decode("utf-8", "replace")
        finally:
            self.lib.TessDeleteText(text)

    def close(self):
        self.lib.TessBaseAPIDelete(self.api)


def main():
    ocr = Tesseract()
    readings = []
    try:
        for index, name in enumerate(names()):
            for rough, styles in ((False, STYLES), (True, ROUGH_STYLES)):
                font, size = styles[index % len(styles)]
                text = ocr.read(*prepare(*render(name, font, size, rough)))
                readings.append({"name": name, "font": font, "size": size, "rough": rough, "text": text})
                if text.strip() != name:
                    print(f"{name!r} read as {text.strip()!r}", file=sys.stderr)
    finally:
        ocr.close()
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w") as handle:
        json.dump(readings, handle, indent=1, ensure_ascii=False)
        handle.write("\n")
    exact = sum(r["text"].strip() == r["name"] for r in readings)
    print(f"{len(readings)} readings, {exact} exact, written to {OUT}")


if __name__ == "__main__":
    main()
