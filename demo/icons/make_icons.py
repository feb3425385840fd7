#!/usr/bin/env python3
"""Draws the demo world's 32 x 32 icons as PNG files beside this script.

Run it again after changing a drawing: python3 demo/icons/make_icons.py
Only the standard library is used (zlib for the PNG data).
"""
import math
import os
import random
import struct
import zlib

S = 32
HERE = os.path.dirname(os.path.abspath(__file__))


def png(path, rows):
    """rows: S lists of (r, g, b, a)."""
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    w, h = len(rows[0]), len(rows)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def canvas(fill=(0, 0, 0, 0)):
    return [[fill for _ in range(S)] for _ in range(S)]


def speckle(base, spread, seed):
    rnd = random.Random(seed)
    img = canvas()
    for y in range(S):
        for x in range(S):
            d = rnd.randint(-spread, spread)
            img[y][x] = tuple(max(0, min(255, c + d)) for c in base) + (255,)
    return img


def disc(img, cx, cy, r, color):
    for y in range(S):
        for x in range(S):
            if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                img[y][x] = color


def rect(img, x0, y0, x1, y1, color):
    for y in range(max(0, y0), min(S, y1)):
        for x in range(max(0, x0), min(S, x1)):
            img[y][x] = color


def grass():
    img = speckle((70, 150, 60), 18, 1)
    rnd = random.Random(2)
    for _ in range(14):
        x, y = rnd.randrange(S), rnd.randrange(2, S)
        img[y][x] = (40, 110, 35, 255)
        img[y - 1][x] = (90, 180, 70, 255)
    return img


def path():
    return speckle((190, 165, 110), 14, 3)


def floor():
    img = canvas()
    for y in range(S):
        for x in range(S):
            plank = (y // 8) % 2
            shade = 150 + (10 if plank else 0) - (25 if y % 8 == 0 else 0) - (20 if (x + 11 * plank) % 16 == 0 else 0)
            img[y][x] = (shade, int(shade * 0.7), int(shade * 0.45), 255)
    return img


def wall():
    img = canvas()
    for y in range(S):
        for x in range(S):
            row = y // 8
            off = 8 if row % 2 else 0
            mortar = y % 8 == 7 or (x + off) % 16 == 15
            g = 95 if mortar else 140 + ((x * 7 + y * 13) % 9) - 4
            img[y][x] = (g, g, g + 8, 255)
    return img


def water(phase):
    img = canvas()
    for y in range(S):
        for x in range(S):
            w = math.sin((x + phase * 4) / 3.0 + y / 5.0)
            b = 170 + int(35 * w)
            img[y][x] = (40, 90 + int(20 * w), b, 255)
    return img


def tree():
    img = grass()
    rect(img, 14, 20, 18, 30, (110, 70, 35, 255))
    disc(img, 16, 13, 10, (30, 110, 40, 255))
    disc(img, 13, 10, 4, (60, 150, 60, 255))
    return img


def player():
    img = canvas()
    disc(img, 16, 8, 5, (240, 200, 160, 255))
    rect(img, 11, 14, 21, 24, (40, 80, 180, 255))
    rect(img, 8, 15, 11, 22, (240, 200, 160, 255))
    rect(img, 21, 15, 24, 22, (240, 200, 160, 255))
    rect(img, 12, 24, 15, 31, (60, 50, 40, 255))
    rect(img, 17, 24, 20, 31, (60, 50, 40, 255))
    img[7][14] = img[7][18] = (20, 20, 20, 255)
    return img


def key():
    img = canvas()
    disc(img, 10, 16, 6, (230, 190, 40, 255))
    disc(img, 10, 16, 3, (0, 0, 0, 0))
    rect(img, 15, 15, 28, 18, (230, 190, 40, 255))
    rect(img, 23, 18, 25, 22, (230, 190, 40, 255))
    rect(img, 26, 18, 28, 21, (230, 190, 40, 255))
    return img


def coin():
    img = canvas()
    disc(img, 16, 16, 8, (200, 160, 30, 255))
    disc(img, 16, 16, 6, (250, 210, 60, 255))
    rect(img, 15, 12, 17, 20, (200, 160, 30, 255))
    return img


def chest():
    img = canvas()
    rect(img, 5, 12, 27, 27, (130, 80, 30, 255))
    rect(img, 5, 10, 27, 13, (100, 60, 20, 255))
    rect(img, 5, 18, 27, 19, (200, 170, 60, 255))
    rect(img, 14, 16, 18, 22, (230, 200, 70, 255))
    return img


def flower():
    img = canvas()
    rect(img, 15, 16, 17, 28, (40, 130, 40, 255))
    for a in range(5):
        ang = a * 2 * math.pi / 5
        disc(img, 16 + 5 * math.cos(ang), 12 + 5 * math.sin(ang), 3.2, (220, 70, 120, 255))
    disc(img, 16, 12, 2.5, (250, 220, 60, 255))
    return img


def lamp():
    img = canvas()
    disc(img, 16, 14, 9, (255, 230, 120, 90))
    rect(img, 13, 8, 19, 22, (230, 200, 90, 255))
    rect(img, 12, 22, 20, 25, (90, 70, 40, 255))
    rect(img, 14, 5, 18, 8, (90, 70, 40, 255))
    return img


def strip(frames):
    """Frames side by side: one graphic of several frames."""
    return [sum((f[y] for f in frames), []) for y in range(S)]


def main():
    icons = {
        "grass": grass(), "path": path(), "floor": floor(), "wall": wall(), "tree": tree(),
        "player": player(), "key": key(), "coin": coin(), "chest": chest(), "flower": flower(),
        "lamp": lamp(),
    }
    for name, img in icons.items():
        png(os.path.join(HERE, name + ".png"), img)
    png(os.path.join(HERE, "water.png"), strip([water(p) for p in range(4)]))


if __name__ == "__main__":
    main()
