#!/usr/bin/env python3
"""Draws the library's split cursors as 32x32 monochrome .cur files:
splith.cur (left and right arrows about a double bar) and splitv.cur (the
same turned to up and down). Black shapes with a white outline."""
import struct

N = 32


def shape_leftright():
    black = set()
    for y in range(8, 24):
        for x in (13, 14, 17, 18):
            black.add((x, y))
    for y in (15, 16):
        for x in range(4, 12):
            black.add((x, y))
        for x in range(20, 28):
            black.add((x, y))
    for d in range(6):
        for y in range(15 - d, 17 + d):
            black.add((2 + d, y))
            black.add((29 - d, y))
    return black


def write_cursor(path, black, hotspot):
    white = set()
    for (x, y) in black:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                p = (x + dx, y + dy)
                if 0 <= p[0] < N and 0 <= p[1] < N and p not in black:
                    white.add(p)
    xor_rows, and_rows = [], []
    for y in reversed(range(N)):  # bottom-up rows
        xor_bits = and_bits = 0
        for x in range(N):
            bit = 1 << (31 - x)
            if (x, y) in white:
                xor_bits |= bit
            elif (x, y) not in black:
                and_bits |= bit
        xor_rows.append(struct.pack('>I', xor_bits))
        and_rows.append(struct.pack('>I', and_bits))
    header = struct.pack('<IiiHHIIiiII', 40, N, 2 * N, 1, 1, 0, 0, 0, 0, 2, 0)
    palette = struct.pack('<II', 0x000000, 0xFFFFFF)
    image = header + palette + b''.join(xor_rows) + b''.join(and_rows)
    icondir = struct.pack('<HHH', 0, 2, 1)
    entry = struct.pack('<BBBBHHII', N, N, 0, 0, hotspot[0], hotspot[1], len(image), 6 + 16)
    with open(path, 'wb') as f:
        f.write(icondir + entry + image)


lr = shape_leftright()
write_cursor('splith.cur', lr, (16, 16))
write_cursor('splitv.cur', {(y, x) for (x, y) in lr}, (16, 16))
