#!/usr/bin/env python3
"""Makes the demo world's sounds as WAV files beside this script.

Run it again after changing a tune: python3 demo/sounds/make_sounds.py
Only the standard library is used. Mono, 22050 Hz, 8 bits: small files.
"""
import math
import os
import struct

RATE = 22050
HERE = os.path.dirname(os.path.abspath(__file__))


def wav(path, samples):
    data = bytes(max(0, min(255, int(128 + 127 * s))) for s in samples)
    head = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE"
    head += b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE, 1, 8)
    head += b"data" + struct.pack("<I", len(data))
    with open(path, "wb") as f:
        f.write(head + data)


def tone(freq, seconds, volume=0.5, decay=4.0):
    n = int(RATE * seconds)
    return [volume * math.sin(2 * math.pi * freq * i / RATE) * math.exp(-decay * i / n) for i in range(n)]


def chime():
    out = []
    for f in (880, 1320, 1760):
        out += tone(f, 0.18, 0.45, 3.0)
    return out


def music():
    # A slow tune in C major; it loops.
    notes = [523, 659, 784, 659, 587, 698, 880, 698, 523, 659, 784, 1047, 988, 784, 659, 587]
    out = []
    for f in notes:
        out += [a + b for a, b in zip(tone(f, 0.3, 0.25, 2.0), tone(f / 2, 0.3, 0.12, 1.0))]
    return out


if __name__ == "__main__":
    wav(os.path.join(HERE, "chime.wav"), chime())
    wav(os.path.join(HERE, "music.wav"), music())
