#!/usr/bin/env python3
"""Draws Tarvik's pictures with the standard library alone.

Writes, next to this script:
  logo.bmp    BITMAP_1: 350 x 50, 4 bits per pixel, uncompressed, the standard
              16-colour palette: "Tarvik" in large bold blue letters with a
              dark drop shadow on light grey (192, 192, 192).
  tarvik.ico  ICON_1: 32 x 32, 16 colours: B64 in blue above CODER.
  icons/      the desktop's icons: NxN.png at 16, 24, 32, 48, 64, 128 and 256
              pixels (the 32-pixel icon scaled by whole steps at 64 and up;
              16, 24 and 48 drawn at their own size) and tarvik.svg,
              the 32-pixel icon as squares that scale to any size.

Usage: draw_images.py [--preview DIR]   (--preview also writes logo.png to DIR)
"""

import math
import os
import struct
import sys
import zlib

# The standard 16-colour palette, in the order of a Windows DIB.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, NAVY, LIGHT_GREY, DARK_GREY, BLUE, WHITE = 0, 4, 7, 8, 12, 15


# --- Shapes of the logo's letters, in pixels of the logo -------------------

def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def stroke(x0, y0, x1, y1, width):
    """A straight stroke of `width` with square-cut ends."""
    dx, dy = x1 - x0, y1 - y0
    length = math.hypot(dx, dy)

    def inside(x, y):
        t = ((x - x0) * dx + (y - y0) * dy) / (length * length)
        if t < 0 or t > 1:
            return False
        px, py = x0 + t * dx, y0 + t * dy
        return math.hypot(x - px, y - py) <= width / 2
    return inside


def ring(cx, cy, rx, ry, width, start=0, end=360):
    """An elliptical ring between `start` and `end` degrees (0 = right,
    counting counter-clockwise as seen on screen)."""
    def inside(x, y):
        ox, oy = (x - cx) / rx, (y - cy) / ry
        ix, iy = (x - cx) / (rx - width), (y - cy) / (ry - width)
        if ox * ox + oy * oy > 1 or ix * ix + iy * iy < 1:
            return False
        angle = math.degrees(math.atan2(cy - y, x - cx)) % 360
        return start <= angle <= end if start <= end else \
            angle >= start or angle <= end
    return inside


def letters(scale_x):
    """The shapes of "Tarvik" and the word's width. Cap height 36 pixels,
    x-height 26, strokes 8 pixels wide (wider across when scale_x > 1)."""
    top, xtop, base = 5, 16, 42
    w = 8 * scale_x
    glyphs = []

    def add(advance, *shapes):
        glyphs.append((advance, shapes))

    # T
    add(34 * scale_x,
        rect(0, top, 34 * scale_x, top + 8),
        rect(17 * scale_x - w / 2, top, 17 * scale_x + w / 2, base))
    # a: a round bowl with a stem on its right
    add(28 * scale_x,
        ring(13 * scale_x, (xtop + base) / 2, 13 * scale_x, (base - xtop) / 2,
             w, 0, 360),
        rect(26 * scale_x - w, xtop, 26 * scale_x, base))
    # r: a stem and a shoulder
    add(21 * scale_x,
        rect(0, xtop, w, base),
        ring(w + 9 * scale_x, xtop + 12, 9 * scale_x + w / 2, 12, 7, 30, 180))
    # v
    add(28 * scale_x,
        stroke(w / 2 + 1, xtop, 14 * scale_x, base - 2, w * 1.1),
        stroke(28 * scale_x - w / 2 - 1, xtop, 14 * scale_x, base - 2, w * 1.1),
        rect(14 * scale_x - w / 2, base - 5, 14 * scale_x + w / 2, base))
    # i
    add(w,
        rect(0, xtop, w, base),
        rect(0, top, w, top + 7))
    # k
    add(24 * scale_x,
        rect(0, top, w, base),
        stroke(w - 1, 33, 24 * scale_x - 3, xtop + 2, w),
        stroke(w + 4, 28, 24 * scale_x - 2, base - 1, w))
    gap = 4 * scale_x
    width = sum(a for a, _ in glyphs) + gap * (len(glyphs) - 1)
    placed, x = [], 0
    for advance, shapes in glyphs:
        placed.append((x, shapes))
        x += advance + gap
    return placed, width


def draw_logo(width=350, height=50):
    placed, word = letters(scale_x=1.45)
    left = (width - word) / 2 - 1

    def covered(x, y):
        # Four samples per pixel; a pixel is ink when half of them are.
        hits = 0
        for sx, sy in ((0.25, 0.25), (0.75, 0.25), (0.25, 0.75), (0.75, 0.75)):
            px, py = x + sx - left, y + sy
            for at, shapes in placed:
                if any(s(px - at, py) for s in shapes):
                    hits += 1
                    break
        return hits >= 2

    ink = [[covered(x, y) for x in range(width)] for y in range(height)]
    shadow = 3
    pixels = [[LIGHT_GREY] * width for _ in range(height)]
    for y in range(height):
        for x in range(width):
            if y >= shadow and x >= shadow and ink[y - shadow][x - shadow]:
                pixels[y][x] = DARK_GREY
    for y in range(height):
        for x in range(width):
            if ink[y][x]:
                # A navy rim on the letters' lower right keeps their edges
                # crisp against the shadow.
                edge = (y + 1 < height and not ink[y + 1][x]) or \
                       (x + 1 < width and not ink[y][x + 1])
                pixels[y][x] = NAVY if edge else BLUE
    return pixels


# --- The icon ----------------------------------------------------------------

GLYPHS_4X7 = {
    "B": ["111.", "1..1", "1..1", "111.", "1..1", "1..1", "111."],
    "6": [".11.", "1...", "1...", "111.", "1..1", "1..1", ".11."],
    "4": ["..1.", ".11.", "1.1.", "1.1.", "1111", "..1.", "..1."],
}
GLYPHS_5X7 = {
    "C": [".111.", "1...1", "1....", "1....", "1....", "1...1", ".111."],
    "O": [".111.", "1...1", "1...1", "1...1", "1...1", "1...1", ".111."],
    "D": ["111..", "1..1.", "1...1", "1...1", "1...1", "1..1.", "111.."],
    "E": ["11111", "1....", "1....", "1111.", "1....", "1....", "11111"],
    "R": ["1111.", "1...1", "1...1", "1111.", "1.1..", "1..1.", "1...1"],
}
TRANSPARENT = None


def tile(size):
    """A white tile of `size` pixels with rounded corners and a dark grey
    rim."""
    pixels = [[WHITE] * size for _ in range(size)]
    for y in range(size):
        for x in range(size):
            dx = min(x, size - 1 - x)
            dy = min(y, size - 1 - y)
            if dx + dy < 2:
                pixels[y][x] = TRANSPARENT
            elif dx == 0 or dy == 0 or dx + dy == 2:
                pixels[y][x] = DARK_GREY
    return pixels


def put(pixels, glyph, x0, y0, sx, sy, colour):
    for row, line in enumerate(glyph):
        for col, c in enumerate(line):
            if c == "1":
                for yy in range(sy):
                    for xx in range(sx):
                        pixels[y0 + row * sy + yy][x0 + col * sx + xx] = colour


def draw_small_icon(size):
    """The icon where CODER does not fit: B64 alone, at 16 and 24 pixels."""
    pixels = tile(size)
    scale_y = 1 if size < 24 else 2
    top = (size - 7 * scale_y) // 2
    left = (size - 14) // 2
    for i, ch in enumerate("B64"):
        put(pixels, GLYPHS_4X7[ch], left + i * 5, top, 1, scale_y, BLUE)
    return pixels


def draw_icon_48():
    """The icon at 48 pixels, where the 32-pixel one does not scale evenly:
    B64 three times as large, CODER under it."""
    pixels = tile(48)
    for i, ch in enumerate("B64"):
        put(pixels, GLYPHS_4X7[ch], 3 + i * 15, 5, 3, 3, BLUE)
    for i, ch in enumerate("CODER"):
        put(pixels, GLYPHS_5X7[ch], 9 + i * 6, 33, 1, 1, BLACK)
    return pixels


def scaled(pixels, factor):
    """`pixels` scaled by the whole `factor`, each pixel a square."""
    size = len(pixels) * factor
    return [[pixels[y // factor][x // factor] for x in range(size)]
            for y in range(size)]


def svg_file(pixels):
    """The icon as squares, one run of a colour per rectangle."""
    size = len(pixels)
    rects = []
    for y, line in enumerate(pixels):
        x = 0
        while x < size:
            p = line[x]
            run = 1
            while x + run < size and line[x + run] == p:
                run += 1
            if p is not TRANSPARENT:
                r, g, b = PALETTE[p]
                rects.append('<rect x="%d" y="%d" width="%d" height="1" '
                             'fill="#%02x%02x%02x"/>' % (x, y, run, r, g, b))
            x += run
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
            'viewBox="0 0 %d %d" shape-rendering="crispEdges">\n%s\n</svg>\n'
            % (size, size, size, size, "\n".join(rects))).encode()


def draw_icon():
    size = 32
    pixels = tile(size)
    for i, ch in enumerate("B64"):
        put(pixels, GLYPHS_4X7[ch], 3 + i * 9, 3, 2, 2, BLUE)
    for i, ch in enumerate("CODER"):
        put(pixels, GLYPHS_5X7[ch], 2 + i * 6, 21, 1, 1, BLACK)
    return pixels


# --- Files -------------------------------------------------------------------

def dib_4bpp(pixels, with_mask):
    """A BITMAPINFOHEADER, the palette, the 4-bit rows from the bottom, and
    for an icon its AND mask (1 = transparent)."""
    height, width = len(pixels), len(pixels[0])
    stride = (width * 4 + 31) // 32 * 4
    rows = b""
    for line in reversed(pixels):
        row = bytearray(stride)
        for x, p in enumerate(line):
            index = 0 if p is TRANSPARENT else p
            row[x // 2] |= index << (4 if x % 2 == 0 else 0)
        rows += bytes(row)
    mask = b""
    if with_mask:
        mstride = (width + 31) // 32 * 4
        for line in reversed(pixels):
            row = bytearray(mstride)
            for x, p in enumerate(line):
                if p is TRANSPARENT:
                    row[x // 8] |= 0x80 >> (x % 8)
            mask += bytes(row)
    header = struct.pack("<IiiHHIIiiII", 40, width,
                         height * 2 if with_mask else height, 1, 4, 0,
                         len(rows) + len(mask), 0, 0, 16, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    return header + palette + rows + mask


def bmp_file(pixels):
    dib = dib_4bpp(pixels, with_mask=False)
    return struct.pack("<2sIHHI", b"BM", 14 + len(dib), 0, 0, 14 + 40 + 64) + dib


def ico_file(pixels):
    dib = dib_4bpp(pixels, with_mask=True)
    size = len(pixels)
    return (struct.pack("<HHH", 0, 1, 1) +
            struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(dib), 22) +
            dib)


def png_file(pixels):
    height, width = len(pixels), len(pixels[0])
    raw = b""
    for line in pixels:
        raw += b"\0"
        for p in line:
            raw += bytes((0, 0, 0, 0)) if p is TRANSPARENT else \
                bytes(PALETTE[p]) + b"\xff"

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    logo, icon = draw_logo(), draw_icon()
    outputs = {"logo.bmp": bmp_file(logo), "tarvik.ico": ico_file(icon)}
    outputs["icons/tarvik.svg"] = svg_file(icon)
    for size in (16, 24, 32, 48, 64, 128, 256):
        pixels = (draw_small_icon(size) if size < 32 else
                  draw_icon_48() if size == 48 else scaled(icon, size // 32))
        outputs["icons/%dx%d.png" % (size, size)] = png_file(pixels)
    os.makedirs(os.path.join(here, "icons"), exist_ok=True)
    for name, data in outputs.items():
        with open(os.path.join(here, name), "wb") as f:
            f.write(data)
    if len(argv) == 3 and argv[1] == "--preview":
        with open(os.path.join(argv[2], "logo.png"), "wb") as f:
            f.write(png_file(logo))
    elif len(argv) != 1:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
