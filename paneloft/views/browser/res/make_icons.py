#!/usr/bin/env python3
"""Draws the browser view's button icons as 32-bit .ico files with alpha:
back and forward arrows (32 x 32) in grey (rest) and green (hot), a red
stop sign and a green go sign (16 x 16)."""
import math
import struct


def write_icon(path, n, pixel):
    """pixel(x, y) -> (r, g, b, a) with y from the top."""
    rows = []
    mask_rows = []
    for y in reversed(range(n)):
        row = bytearray()
        bits = 0
        for x in range(n):
            r, g, b, a = pixel(x, y)
            row += bytes((b, g, r, a))
            if a == 0:
                bits |= 1 << (31 - x)
        rows.append(bytes(row))
        mask_rows.append(struct.pack('>I', bits))
    header = struct.pack('<IiiHHIIiiII', 40, n, 2 * n, 1, 32, 0, 0, 0, 0, 0, 0)
    image = header + b''.join(rows) + b''.join(mask_rows)
    icondir = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', n, n, 0, 0, 1, 32, len(image), 6 + 16)
    with open(path, 'wb') as f:
        f.write(icondir + entry + image)


def arrow(colour, right):
    def pixel(x, y):
        if right:
            x = 31 - x
        inside = False
        # head: a triangle pointing left, shaft: a bar
        if 4 <= x <= 15 and abs(y - 15.5) <= (x - 4) + 0.5:
            inside = True
        if 15 <= x <= 27 and 11 <= y <= 20:
            inside = True
        if not inside:
            return (0, 0, 0, 0)
        return colour + (255,)
    return pixel


def stop_sign(x, y):
    cx = cy = 7.5
    dx, dy = abs(x - cx), abs(y - cy)
    if dx <= 7 and dy <= 7 and dx + dy <= 10:
        if 6 <= y <= 9 and 3 <= x <= 12:
            return (255, 255, 255, 255)
        return (204, 0, 0, 255)
    return (0, 0, 0, 0)


def go_sign(x, y):
    d = math.hypot(x - 7.5, y - 7.5)
    if d > 7.5:
        return (0, 0, 0, 0)
    # a white triangle pointing right inside a green disc
    if 5 <= x <= 11 and abs(y - 7.5) <= (11 - x) * 0.6 + 0.3:
        return (255, 255, 255, 255)
    return (0, 150, 0, 255)


grey = (128, 128, 128)
green = (0, 160, 0)
write_icon('back_rest.ico', 32, arrow(grey, False))
write_icon('forward_rest.ico', 32, arrow(grey, True))
write_icon('back_hot.ico', 32, arrow(green, False))
write_icon('forward_hot.ico', 32, arrow(green, True))
write_icon('stop.ico', 16, stop_sign)
write_icon('go.ico', 16, go_sign)
