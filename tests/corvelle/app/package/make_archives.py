#!/usr/bin/env python3
"""Writes the archives the ZIP reader tests read, made by Python's zipfile
and Info-ZIP's zip, with the files they hold, into OUT (made afresh).

    make_archives.py [--small] OUT [DEMO_FILES]

DEMO_FILES, when given, is packed by zip into OUT/demo-game.zip. --small
makes the large entry small (for fuzz seeds: fuzz/seeds/zip_reader)."""
import io
import os
import shutil
import struct
import subprocess
import sys
import zipfile
import zlib

args = sys.argv[1:]
small = args[:1] == ["--small"]
if small:
    args = args[1:]
out = os.path.abspath(args[0])
shutil.rmtree(out, ignore_errors=True)
src = os.path.join(out, "src")
os.makedirs(os.path.join(src, "outer", "inner"))

# 2001-02-03 04:05:06 UTC, the files' modification time (the "UT" blocks).
MTIME = 981173106
DOS_TIME = (2020, 1, 2, 3, 4, 6)

def payload(size, seed):
    # Text-like, compressing to about a third: numbered words in a fixed
    # pseudo-random order.
    words = [b"orvane", b"hub", b"skin", b"pane", b"lamp", b"world", b"pager", b"guest"]
    parts, n, x = [], 0, seed
    while n < size:
        x = (x * 1103515245 + 12345) & 0x7FFFFFFF
        w = words[x % len(words)] + b"%d" % ((x >> 8) % 1000) + (b"\n" if x & 0x700 == 0 else b" ")
        parts.append(w)
        n += len(w)
    return b"".join(parts)[:size]

files = {
    "hello.txt": b"hello, packaged world\n",
    "big.bin": payload(3000 if small else 300000, 3),
    "outer/inner/deep.txt": payload(5000, 9),
    "outer/top.txt": b"top\n",
}
for name, data in files.items():
    path = os.path.join(src, name)
    with open(path, "wb") as f:
        f.write(data)
    os.utime(path, (MTIME, MTIME))
for d in ("outer/inner", "outer"):
    os.utime(os.path.join(src, d), (MTIME, MTIME))

def info(name, system=3, attrs=0o644 << 16, method=zipfile.ZIP_DEFLATED):
    z = zipfile.ZipInfo(name, DOS_TIME)
    z.create_system = system
    z.external_attr = attrs
    z.compress_type = method
    return z

def path(name):
    return os.path.join(out, name)

# Stored and deflated entries, Unix attributes.
def basic(zf):
    zf.writestr(info("stored.txt", method=zipfile.ZIP_STORED), files["hello.txt"])
    zf.writestr(info("big.bin"), files["big.bin"])
    zf.writestr(info("hello.txt"), files["hello.txt"])
with zipfile.ZipFile(path("basic.zip"), "w") as zf:
    basic(zf)

# Comments: 60000 bytes is found; 65535 puts the end record out of reach.
for name, size in (("comment60k.zip", 60000), ("farcomment.zip", 65535)):
    with zipfile.ZipFile(path(name), "w") as zf:
        zf.writestr(info("hello.txt"), files["hello.txt"])
        zf.comment = b"c" * size

# Other data first; the archive's offsets count from its own start.
with open(path("prefixed.zip"), "wb") as f:
    f.write(b"MZ" + b"\x90" * 4094)
    with zipfile.ZipFile(f, "w") as zf:
        basic(zf)

# Data descriptors (bit 3, zero sizes in the local headers): written to a
# stream that cannot seek, by zipfile and by zip.
class Unseekable(io.RawIOBase):
    def __init__(self, f):
        self.f = f
    def writable(self):
        return True
    def write(self, b):
        return self.f.write(b)
with open(path("descriptor.zip"), "wb") as f:
    with zipfile.ZipFile(Unseekable(f), "w") as zf:
        with zf.open(info("big.bin"), "w") as e:
            e.write(files["big.bin"])
        with zf.open(info("hello.txt", method=zipfile.ZIP_STORED), "w") as e:
            e.write(files["hello.txt"])
with open(path("descriptor-zip.zip"), "wb") as f:
    p = subprocess.run(["zip", "-q", "-", "big.bin", "hello.txt"], cwd=src, stdout=subprocess.PIPE, check=True)
    f.write(p.stdout)

# DOS and Unix attributes.
with zipfile.ZipFile(path("attrs.zip"), "w") as zf:
    for name, system, attrs in (("dos-archive.txt", 0, 0x20), ("dos-readonly.txt", 0, 0x21),
                                ("dos-hidden.txt", 0, 0x22), ("dos-system.txt", 0, 0x04),
                                ("unix-rw.txt", 3, 0o100644 << 16), ("unix-ro.txt", 3, 0o100444 << 16)):
        zf.writestr(info(name, system, attrs), files["hello.txt"])

# A two-level folder by zip, with its folder entries and "UT" times.
subprocess.run(["zip", "-q", "-r", path("tree.zip"), "outer", "hello.txt"], cwd=src, check=True)

# A folder marked only by its trailing "/" (no folder attribute).
with zipfile.ZipFile(path("plaindir.zip"), "w") as zf:
    zf.writestr(info("lone/", 0, 0), b"")
    zf.writestr(info("lone/f.txt"), files["hello.txt"])

# Entry names that must never be extracted, and one that may.
hostile = ["../evil1.txt", "..\\evil2.txt", "/evil3.txt", "\\evil4.txt", "C:evil5.txt",
           "good.txt:stream", "CON", "nul.txt", "Com1.log", "lpt9", "aux.tar.gz", "trail.",
           "trail ", "sub/../../evil6.txt", "sub\\..\\..\\evil7.txt", "dir./x.txt", "..",
           "a/b/../../../evil8.txt", "sub/" + "x" * 300 + ".txt", "tab\tname.txt", "q?.txt"]
with zipfile.ZipFile(path("hostile.zip"), "w") as zf:
    for name in hostile:
        zi = info("placeholder")
        zi.filename = name   # kept as given
        zf.writestr(zi, b"must not be written\n")
    zf.writestr(info("good.txt"), files["hello.txt"])
with open(path("hostile-names.txt"), "w") as f:
    f.write("\n".join(hostile) + "\n")

# Truncated: the end record is gone.
data = open(path("basic.zip"), "rb").read()
open(path("truncated.zip"), "wb").write(data[: len(data) // 2])

# Corrupt: bytes inside big.bin's deflated data changed (the sizes stay).
with zipfile.ZipFile(path("basic.zip")) as zf:
    big = zf.getinfo("big.bin")
    stored = zf.getinfo("stored.txt")
def data_start(raw, zinfo):
    at = zinfo.header_offset
    n, e = struct.unpack("<HH", raw[at + 26: at + 30])
    return at + 30 + n + e
raw = bytearray(data)
at = data_start(raw, big) + big.compress_size // 2
for i in range(64):
    raw[at + i] ^= 0x5A
open(path("corrupt.zip"), "wb").write(raw)
# A CRC-32 mismatch alone: one stored byte changed.
raw = bytearray(data)
raw[data_start(raw, stored)] ^= 0x01
open(path("badcrc.zip"), "wb").write(raw)

# Hand-made archives for what no writer makes on purpose.
def local(name, method, crc, csize, usize, flags=0):
    return struct.pack("<IHHHIIIIHH", 0x04034B50, 20, flags, method, 0, crc, csize, usize,
                       len(name), 0) + name
def central(name, method, crc, csize, usize, offset, attrs=0o100644 << 16):
    return struct.pack("<IHHHHIIIIHHHHHII", 0x02014B50, 0x31E, 20, 0, method, 0, crc, csize, usize,
                       len(name), 0, 0, 0, 0, attrs, offset) + name
def end(count, size, offset, total=None):
    return struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, count, count if total is None else total,
                       size, offset, 0)
def deflate(b):
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    return c.compress(b) + c.flush()

# A bomb: 4 MiB of zeros declared as 1000 bytes.
zeros = b"\0" * ((64 << 10) if small else (4 << 20))
comp = deflate(zeros)
crc = zlib.crc32(zeros[:1000])
body = local(b"bomb.bin", 8, crc, len(comp), 1000) + comp
cd = central(b"bomb.bin", 8, crc, len(comp), 1000, 0)
open(path("bomb.zip"), "wb").write(body + cd + end(1, len(cd), len(body)))

# Overlap: two entries share one local header and its data.
text = files["big.bin"][:20000]
comp = deflate(text)
crc = zlib.crc32(text)
body = local(b"a.bin", 8, crc, len(comp), len(text)) + comp
body2 = local(b"solo", 8, zlib.crc32(b"solo\n"), len(deflate(b"solo\n")), 5) + deflate(b"solo\n")
cd = (central(b"a.bin", 8, crc, len(comp), len(text), 0) +
      central(b"b.bin", 8, crc, len(comp), len(text), 0) +
      central(b"solo", 8, zlib.crc32(b"solo\n"), len(deflate(b"solo\n")), 5, len(body)))
open(path("overlap.zip"), "wb").write(body + body2 + cd + end(3, len(cd), len(body + body2)))

# Counts and sizes beyond the archive.
cd = central(b"solo", 8, zlib.crc32(b"solo\n"), len(deflate(b"solo\n")), 5, 0)
open(path("count.zip"), "wb").write(body2 + cd + end(2000, len(cd), len(body2)))
solo = deflate(b"solo\n")
body3 = local(b"solo", 8, zlib.crc32(b"solo\n"), 0x7FFFFFF0, 5) + solo
cd = central(b"solo", 8, zlib.crc32(b"solo\n"), 0x7FFFFFF0, 5, 0)
open(path("oversize.zip"), "wb").write(body3 + cd + end(1, len(cd), len(body3)))
open(path("disks.zip"), "wb").write(body2 + cd + end(1, len(cd), len(body2), total=2))

if len(args) > 1:
    subprocess.run(["zip", "-q", "-r", path("demo-game.zip"), "."], cwd=args[1], check=True)
