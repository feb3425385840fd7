#!/usr/bin/env python3
"""Draws the multi-font dialog's four button icons as 24x24 monochrome .ico
files: a black arrow on a transparent ground pointing left (add), right
(remove), up (move up) and down (move down)."""
import struct

N = 24


def arrow_left():
    black = set()
    # shaft
    for y in range(10, 14):
        for x in range(10, 21):
            black.add((x, y))
    # head
    for d in range(8):
        for y in range(11 - d, 13 + d):
            black.add((3 + d, y))
    return black


def write_icon(path, black):
    xor_rows, and_rows = [], []
    for y in reversed(range(N)):  # bottom-up rows, each padded to 32 bits
        xor_bits = and_bits = 0
        for x in range(N):
            bit = 1 << (31 - x)
            if (x, y) not in black:
                and_bits |= bit  # transparent
        xor_rows.append(struct.pack('>I', xor_bits))
        and_rows.append(struct.pack('>I', and_bits))
    header = struct.pack('<IiiHHIIiiII', 40, N, 2 * N, 1, 1, 0, 0, 0, 0, 2, 0)
    palette = struct.pack('<II', 0x000000, 0xFFFFFF)
    image = header + palette + b''.join(xor_rows) + b''.join(and_rows)
    icondir = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', N, N, 2, 0, 1, 1, len(image), 6 + 16)
    with open(path, 'wb') as f:
        f.write(icondir + entry + image)


left = arrow_left()
write_icon('add.ico', left)
write_icon('remove.ico', {(N - 1 - x, y) for (x, y) in left})
write_icon('up.ico', {(y, x) for (x, y) in left})
write_icon('down.ico', {(y, N - 1 - x) for (x, y) in left})
