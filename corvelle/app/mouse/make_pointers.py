#!/usr/bin/env python3
"""Draws the program's drag cursor, drop cursor and drag mark (32 x 32).

Writes drag.cur, drop.cur and dragmark.ico beside this script: 32-bit images
with an AND mask, as the resource compiler takes them.
"""
import os
import struct

SIZE = 32
BLACK, WHITE, CLEAR = (0, 0, 0, 255), (255, 255, 255, 255), (0, 0, 0, 0)
GREEN = (40, 150, 60, 255)


ARROW = [(0, 0), (0, 16), (4, 12), (7, 19), (10, 18), (7, 11), (12, 11)]


def inside(x, y, poly):
    """Whether the pixel centre lies inside the polygon (even-odd rule)."""
    cx, cy, n, hit = x + 0.5, y + 0.5, len(poly), False
    for i in range(n):
        (x0, y0), (x1, y1) = poly[i], poly[(i + 1) % n]
        if (y0 > cy) != (y1 > cy) and cx < x0 + (cy - y0) * (x1 - x0) / (y1 - y0):
            hit = not hit
    return hit


def arrow(px):
    # The usual arrow from (0, 0): white inside a black outline.
    for y in range(SIZE):
        for x in range(SIZE):
            if not inside(x, y, ARROW):
                continue
            edge = any(not inside(x + dx, y + dy, ARROW) or not (0 <= x + dx < SIZE and 0 <= y + dy < SIZE)
                       for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
            px[y][x] = BLACK if edge else WHITE


def box(px, left, top, w, h, dashed=True):
    for x in range(left, left + w):
        for y in (top, top + h - 1):
            if not dashed or (x // 2) % 2 == 0:
                px[y][x] = BLACK
    for y in range(top, top + h):
        for x in (left, left + w - 1):
            if not dashed or (y // 2) % 2 == 0:
                px[y][x] = BLACK


def plus(px, cx, cy):
    for d in range(-3, 4):
        for t in (-1, 0, 1):
            px[cy + t][cx + d] = GREEN
            px[cy + d][cx + t] = GREEN


def image(px):
    """BITMAPINFOHEADER, BGRA rows bottom-up, then the AND mask."""
    head = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = b""
    for y in reversed(range(SIZE)):
        for x in range(SIZE):
            r, g, b, a = px[y][x]
            rows += bytes((b, g, r, a))
    mask = b""
    for y in reversed(range(SIZE)):
        bits = 0
        for x in range(SIZE):
            if px[y][x][3] == 0:
                bits |= 1 << (31 - x)
        mask += struct.pack(">I", bits)
    return head + rows + mask


def write(path, px, cursor, hot=(0, 0)):
    data = image(px)
    kind = 2 if cursor else 1
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, hot[0] if cursor else 1,
                        hot[1] if cursor else 32, len(data), 22)
    with open(path, "wb") as f:
        f.write(struct.pack("<HHH", 0, kind, 1) + entry + data)


def blank():
    return [[CLEAR] * SIZE for _ in range(SIZE)]


here = os.path.dirname(os.path.abspath(__file__))
drag = blank()
arrow(drag)
box(drag, 10, 17, 14, 11)
write(os.path.join(here, "drag.cur"), drag, True)
drop = blank()
arrow(drop)
box(drop, 10, 17, 14, 11)
plus(drop, 22, 24)
write(os.path.join(here, "drop.cur"), drop, True)
mark = blank()
arrow(mark)
box(mark, 14, 14, 12, 10)
write(os.path.join(here, "dragmark.ico"), mark, False)
