#!/usr/bin/env python3
"""Draws the multi-font dialog's four button icons as 24x24 black-and-white
.ico files: a black arrow on a transparent ground pointing left (add), right
(remove), up (move up) and down (move down). The image is stored with 16
colours (only black used), since a push button under Wine draws no icon
that lacks a colour bitmap."""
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
    for y in reversed(range(N)):  # bottom-up rows
        nibbles = bytearray()
        and_bits = 0
        for x in range(0, N, 2):
            hi = 0 if (x, y) in black else 0
            lo = 0 if (x + 1, y) in black else 0
            nibbles.append((hi << 4) | lo)
        for x in range(N):
            if (x, y) not in black:
                and_bits |= 1 << (31 - x)  # transparent
        xor_rows.append(bytes(nibbles))  # 12 bytes, already a multiple of 4
        and_rows.append(struct.pack('>I', and_bits))
    header = struct.pack('<IiiHHIIiiII', 40, N, 2 * N, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = struct.pack('<I', 0x000000) + struct.pack('<I', 0xFFFFFF) * 15
    image = header + palette + b''.join(xor_rows) + b''.join(and_rows)
    icondir = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', N, N, 16, 0, 1, 4, len(image), 6 + 16)
    with open(path, 'wb') as f:
        f.write(icondir + entry + image)


left = arrow_left()
write_icon('add.ico', left)
write_icon('remove.ico', {(N - 1 - x, y) for (x, y) in left})
write_icon('up.ico', {(y, x) for (x, y) in left})
write_icon('down.ico', {(y, N - 1 - x) for (x, y) in left})
