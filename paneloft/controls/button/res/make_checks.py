#!/usr/bin/env python3
"""Draws the four check bitmaps of the button control as 24-bit BMP files:
143 an empty radio mark, 144 a checked box, 145 an empty box, 146 a radio
mark with a dot. Pure red (255, 0, 0) is the transparent colour."""
import struct
import sys
from pathlib import Path

RED = (255, 0, 0)
WHITE = (255, 255, 255)
FRAME = (64, 64, 64)
SHADE = (128, 128, 128)
MARK = (0, 0, 0)


def write_bmp(path, pixels):
    h = len(pixels)
    w = len(pixels[0])
    row = (w * 3 + 3) & ~3
    data = bytearray()
    for y in range(h - 1, -1, -1):
        line = bytearray()
        for r, g, b in pixels[y]:
            line += bytes((b, g, r))
        line += b"\0" * (row - w * 3)
        data += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    Path(path).write_bytes(header + info + data)


def box(checked):
    n = 13
    p = [[WHITE for _ in range(n)] for _ in range(n)]
    for i in range(n):
        p[0][i] = p[i][0] = SHADE
        p[n - 1][i] = p[i][n - 1] = FRAME
    if checked:
        # A check mark from (3, 6) down to (5, 8) and up to (9, 4), three pixels thick.
        pts = [(3, 6), (4, 7), (5, 8), (6, 7), (7, 6), (8, 5), (9, 4)]
        for x, y in pts:
            for dy in range(3):
                p[y + dy - 1][x] = MARK
    return p


def radio(dot):
    n = 14
    c = (n - 1) / 2.0
    p = [[RED for _ in range(n)] for _ in range(n)]
    for y in range(n):
        for x in range(n):
            d = ((x - c) ** 2 + (y - c) ** 2) ** 0.5
            if d <= 6.4:
                p[y][x] = WHITE
            if 5.4 < d <= 6.4:
                p[y][x] = SHADE if x + y < n - 1 else FRAME
            if dot and d <= 2.2:
                p[y][x] = MARK
    return p


def main(out):
    out = Path(out)
    write_bmp(out / "radio_off.bmp", radio(False))   # 143
    write_bmp(out / "check_on.bmp", box(True))       # 144
    write_bmp(out / "check_off.bmp", box(False))     # 145
    write_bmp(out / "radio_on.bmp", radio(True))     # 146


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parent)
