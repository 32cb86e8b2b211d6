#!/usr/bin/env python3
"""Writes the scanner's pictures under assets/Scanner/ as PNG files. Run from the
repository root:

    python3 tools/make_pictures.py

Backgrounds per level (and their alternative, shown during effect 3), the
creature pictures that pop up, and the frames of effects 1 and 2. The pictures
are committed; run this again after changing it.
"""
import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "Scanner")


def write_png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            r, g, b, a = pixel(x, y)
            rows += bytes((int(r) & 255, int(g) & 255, int(b) & 255, int(a) & 255))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


# Sky, ground and a row of shapes for each level of the carousel.
LEVELS = {
    "Forest": ((120, 190, 235), (40, 110, 50), "trees"),
    "Harbour": ((150, 200, 240), (30, 80, 150), "masts"),
    "Castle": ((200, 170, 220), (110, 100, 90), "towers"),
}
BG_W, BG_H = 180, 320


def background(sky, ground, shapes, inverse):
    def pixel(x, y):
        horizon = BG_H * 0.62
        if y < horizon:
            c = mix(sky, (255, 255, 255), y / horizon * 0.5)
        else:
            c = mix(ground, (0, 0, 0), (y - horizon) / (BG_H - horizon) * 0.5)
        # Shapes standing on the horizon.
        for i in range(5):
            cx = 18 + i * 36
            dx = abs(x - cx)
            if shapes == "trees" and horizon - 70 < y < horizon and dx < (y - (horizon - 70)) * 0.3:
                c = (20, 70 + i * 8, 30)
            if shapes == "masts" and horizon - 80 < y < horizon and dx < 2:
                c = (90, 60, 40)
            if shapes == "towers" and horizon - 60 - (i % 2) * 20 < y < horizon and dx < 10:
                c = (140, 130, 120)
        if inverse:
            # The scanner's view: a green night-vision negative.
            lum = 255 - (c[0] * 0.3 + c[1] * 0.59 + c[2] * 0.11)
            c = (lum * 0.2, lum, lum * 0.3)
            if y % 4 == 0:
                c = mix(c, (0, 0, 0), 0.3)
        return (*c, 255)
    return pixel


CREATURE_COLOURS = [(230, 80, 80), (80, 170, 230), (240, 200, 60), (160, 90, 220), (90, 210, 120), (250, 140, 60)]
CR = 64


def creature(index):
    body = CREATURE_COLOURS[index]
    eyes = 1 + index % 3

    def pixel(x, y):
        cx, cy = CR / 2, CR / 2 + 4
        dx, dy = x + 0.5 - cx, y + 0.5 - cy
        # A wobbly blob, different for every creature.
        angle = math.atan2(dy, dx)
        radius = 24 + 3 * math.sin(angle * (3 + index))
        d = math.hypot(dx, dy)
        if d > radius:
            # Antennae.
            for s in (-1, 1):
                ax = cx + s * 10
                if abs(x - ax - s * (CR / 2 - y) * 0.2) < 1.5 and 2 < y < cy - 18:
                    return (*body, 255)
            return (0, 0, 0, 0)
        c = mix(body, (255, 255, 255), max(0.0, 0.35 - d / radius * 0.35))
        for e in range(eyes):
            ex = cx + (e - (eyes - 1) / 2) * 12
            ey = cy - 6
            de = math.hypot(x + 0.5 - ex, y + 0.5 - ey)
            if de < 5:
                return (20, 20, 20, 255) if de < 2.5 else (255, 255, 255, 255)
        if abs(dy - 9) < 1.5 and abs(dx) < 9:
            return (60, 20, 20, 255)
        return (*c, 255)
    return pixel


FX = 96


def sweep_frame(i, frames):
    # Effect 1: a radar sweep turning once around.
    heading = 2 * math.pi * i / frames

    def pixel(x, y):
        dx, dy = x + 0.5 - FX / 2, y + 0.5 - FX / 2
        d = math.hypot(dx, dy)
        if d > FX / 2 - 1:
            return (0, 0, 0, 0)
        behind = (heading - math.atan2(dy, dx)) % (2 * math.pi)
        a = max(0.0, 1 - behind / 1.2) * 200
        ring = 40 if int(d) % 12 == 0 else 0
        return (40, 255, 90, min(255, a + ring))
    return pixel


def wave_frame(i, frames):
    # Effect 2: rings spreading out.
    phase = i / frames

    def pixel(x, y):
        d = math.hypot(x + 0.5 - FX / 2, y + 0.5 - FX / 2) / (FX / 2)
        if d > 1:
            return (0, 0, 0, 0)
        wave = (d - phase) % 0.33
        a = max(0.0, 1 - abs(wave - 0.05) / 0.05) * 220 * (1 - d)
        return (90, 200, 255, a)
    return pixel


def main():
    os.makedirs(ROOT, exist_ok=True)
    for name, (sky, ground, shapes) in LEVELS.items():
        write_png(os.path.join(ROOT, f"bg_{name}.png"), BG_W, BG_H, background(sky, ground, shapes, False))
        write_png(os.path.join(ROOT, f"bg_{name}_inverse.png"), BG_W, BG_H, background(sky, ground, shapes, True))
    for i in range(len(CREATURE_COLOURS)):
        write_png(os.path.join(ROOT, f"creature_{i}.png"), CR, CR, creature(i))
    for i in range(6):
        write_png(os.path.join(ROOT, f"sweep_{i}.png"), FX, FX, sweep_frame(i, 6))
        write_png(os.path.join(ROOT, f"wave_{i}.png"), FX, FX, wave_frame(i, 6))


if __name__ == "__main__":
    main()
