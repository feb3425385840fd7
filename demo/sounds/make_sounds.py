#!/usr/bin/env python3
"""Makes the demo world's sounds beside this script: the chime as a WAV file
(mono, 22050 Hz, 8 bits) and the music as an Ogg Vorbis file, encoded by
oggenc (Debian's vorbis-tools, installed by tools/setup) from a 16-bit WAV.

Run it again after changing a tune: python3 demo/sounds/make_sounds.py
"""
import math
import os
import struct
import subprocess
import tempfile

RATE = 22050
HERE = os.path.dirname(os.path.abspath(__file__))


def wav(path, samples):
    data = bytes(max(0, min(255, int(128 + 127 * s))) for s in samples)
    head = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE"
    head += b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE, 1, 8)
    head += b"data" + struct.pack("<I", len(data))
    with open(path, "wb") as f:
        f.write(head + data)


def wav16(path, samples):
    data = b"".join(struct.pack("<h", max(-32767, min(32767, int(32767 * s)))) for s in samples)
    head = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE"
    head += b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16)
    head += b"data" + struct.pack("<I", len(data))
    with open(path, "wb") as f:
        f.write(head + data)


def ogg(path, samples):
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "music.wav")
        wav16(source, samples)
        # Fixed serial number: the same tune gives the same file.
        subprocess.run(["oggenc", "-Q", "-q", "3", "-s", "1", "-o", path, source], check=True)


def tone(freq, seconds, volume=0.5, decay=4.0):
    n = int(RATE * seconds)
    return [volume * math.sin(2 * math.pi * freq * i / RATE) * math.exp(-decay * i / n) for i in range(n)]


def chime():
    out = []
    for f in (880, 1320, 1760):
        out += tone(f, 0.18, 0.45, 3.0)
    return out


def music():
    # A slow tune in C major over a bass line, two phrases; it loops.
    notes = [523, 659, 784, 659, 587, 698, 880, 698, 523, 659, 784, 1047, 988, 784, 659, 587,
             659, 784, 880, 784, 698, 587, 523, 587, 659, 523, 587, 494, 523, 392, 440, 523]
    bass = [131, 131, 147, 147, 131, 131, 196, 196]
    out = []
    for i, f in enumerate(notes):
        low = bass[(i // 4) % len(bass)]
        out += [a + b for a, b in zip(tone(f, 0.3, 0.3, 2.0), tone(low, 0.3, 0.15, 0.8))]
    return out


if __name__ == "__main__":
    wav(os.path.join(HERE, "chime.wav"), chime())
    ogg(os.path.join(HERE, "music.ogg"), music())
