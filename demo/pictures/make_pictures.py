#!/usr/bin/env python3
"""Draws the demo world's pictures as PNG files beside this script: a lantern
shown in the welcome text and a parchment tile for the story's background.

Run it again after changing a drawing: python3 demo/pictures/make_pictures.py
Only the standard library is used (zlib for the PNG data).
"""
import math
import os
import random
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def png(path, rows):
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    w, h = len(rows[0]), len(rows)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def lantern():
    s = 32
    rows = []
    for y in range(s):
        row = []
        for x in range(s):
            px = (0, 0, 0, 0)
            dx = x - 15.5
            if 2 <= y <= 4 and abs(dx) < 3:          # handle
                px = (70, 60, 50, 255)
            elif 5 <= y <= 7 and abs(dx) < 8:        # cap
                px = (90, 70, 40, 255)
            elif 8 <= y <= 25 and abs(dx) < 7:       # glass with the flame
                d = math.hypot(dx, (y - 17) * 0.8)
                glow = max(0.0, 1.0 - d / 8.0)
                px = (int(200 + 55 * glow), int(150 + 90 * glow), int(60 + 80 * glow), int(140 + 115 * glow))
                if abs(dx) > 5.5:
                    px = (90, 70, 40, 255)           # frame
            elif 26 <= y <= 28 and abs(dx) < 9:      # base
                px = (90, 70, 40, 255)
            elif abs(dx) < 12 and 8 <= y <= 25:      # soft halo
                d = math.hypot(dx, (y - 17) * 0.9)
                a = max(0, int(90 - d * 8))
                px = (255, 220, 120, a)
            row.append(px)
        rows.append(row)
    png(os.path.join(HERE, "lantern.png"), rows)


def parchment():
    s = 48
    rnd = random.Random(7)
    rows = []
    for y in range(s):
        row = []
        for x in range(s):
            wave = math.sin((x + y) / 48.0 * 2 * math.pi) * 6 + math.sin(y / 48.0 * 4 * math.pi) * 4
            n = rnd.randint(-5, 5)
            v = 236 + int(wave) + n
            row.append((min(255, v + 6), min(255, v), max(0, v - 26), 255))
        rows.append(row)
    png(os.path.join(HERE, "parchment.png"), rows)


if __name__ == "__main__":
    lantern()
    parchment()
