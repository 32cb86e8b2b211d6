#!/usr/bin/env python3
"""Writes the search levels' pictures under assets/Sprites/ as PNG files:
footprints, one per bot kind, and the looks of the pickups. Run from the
repository root:

    python3 tools/make_sprites.py

The pictures are committed; run this again after changing it.
"""
import math
import os
import struct
import zlib

SIZE = 32

# One footprint per bot kind: kinds 0-2 walk every level, 3-5 one level each.
FOOTPRINTS = [
    ("footprint0", (120, 80, 40), "paw"),
    ("footprint1", (60, 60, 60), "boot"),
    ("footprint2", (200, 60, 60), "claw"),
    ("footprint3", (40, 140, 60), "paw"),
    ("footprint4", (40, 90, 180), "boot"),
    ("footprint5", (150, 130, 120), "claw"),
]
PICKUPS = [("coin", (240, 200, 40)), ("gem", (60, 170, 240)), ("star", (230, 70, 90))]


def write_png(path, pixels):
    raw = b"".join(b"\x00" + bytes(row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def picture(inside, colour):
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            u, v = (x + 0.5) / SIZE * 2 - 1, (y + 0.5) / SIZE * 2 - 1
            if inside(u, v):
                row += [*colour, 255]
            else:
                row += [0, 0, 0, 0]
        rows.append(row)
    return rows


def ellipse(u, v, cx, cy, rx, ry):
    return ((u - cx) / rx) ** 2 + ((v - cy) / ry) ** 2 <= 1


def footprint(kind):
    if kind == "paw":
        return lambda u, v: ellipse(u, v, 0, 0.3, 0.45, 0.4) or any(
            ellipse(u, v, cx, -0.45, 0.15, 0.2) for cx in (-0.5, -0.17, 0.17, 0.5))
    if kind == "boot":
        return lambda u, v: ellipse(u, v, 0, -0.3, 0.35, 0.5) or ellipse(u, v, 0, 0.6, 0.3, 0.25)
    return lambda u, v: ellipse(u, v, 0, 0.35, 0.3, 0.35) or any(
        abs(u - cx - (v + 0.1) * cx) < 0.08 and -0.9 < v < 0.1 for cx in (-0.35, 0, 0.35))


def pickup(name):
    if name == "coin":
        return lambda u, v: u * u + v * v <= 0.8
    if name == "gem":
        return lambda u, v: abs(u) + abs(v) <= 0.85
    def star(u, v):
        a = math.atan2(v, u)
        r = math.hypot(u, v)
        return r <= 0.45 + 0.45 * (0.5 + 0.5 * math.cos(5 * a))
    return star


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "Sprites")
    os.makedirs(root, exist_ok=True)
    for name, colour, kind in FOOTPRINTS:
        write_png(os.path.join(root, name + ".png"), picture(footprint(kind), colour))
    for name, colour in PICKUPS:
        write_png(os.path.join(root, name + ".png"), picture(pickup(name), colour))


if __name__ == "__main__":
    main()
