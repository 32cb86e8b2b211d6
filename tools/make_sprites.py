#!/usr/bin/env python3
"""Writes the game's pictures under assets/Sprites/ as PNG files: footprints,
one per bot kind, the looks of the pickups, and the screens' icons (coins,
vision, shop, gift, video, lock, play), plus the window's icon. Run from the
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
    height, width = len(pixels), len(pixels[0]) // 4

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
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


ICON_SIZE = 128
SUPERSAMPLE = 4


def icon(layers, size=ICON_SIZE):
    """An antialiased picture: `layers` is a list of (inside(u, v), (r, g, b)) drawn in order,
    u and v running from -1 to 1 (v downward); each pixel averages SUPERSAMPLE^2 samples."""
    rows = []
    n = SUPERSAMPLE
    for y in range(size):
        row = []
        for x in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(n):
                for sx in range(n):
                    u = (x + (sx + 0.5) / n) / size * 2 - 1
                    v = (y + (sy + 0.5) / n) / size * 2 - 1
                    colour = None
                    for inside, c in layers:
                        if inside(u, v):
                            colour = c
                    if colour is not None:
                        acc[0] += colour[0]
                        acc[1] += colour[1]
                        acc[2] += colour[2]
                        acc[3] += 1
            a = acc[3] / (n * n)
            if acc[3]:
                row += [round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]), round(a * 255)]
            else:
                row += [0, 0, 0, 0]
        rows.append(row)
    return rows


def rounded_box(x0, y0, x1, y1, r):
    def inside(u, v):
        cx = min(max(u, x0 + r), x1 - r)
        cy = min(max(v, y0 + r), y1 - r)
        return x0 <= u <= x1 and y0 <= v <= y1 and (u - cx) ** 2 + (v - cy) ** 2 <= r * r
    return inside


def disc(cx, cy, r):
    return lambda u, v: (u - cx) ** 2 + (v - cy) ** 2 <= r * r


def ring(cx, cy, r0, r1):
    return lambda u, v: r0 * r0 <= (u - cx) ** 2 + (v - cy) ** 2 <= r1 * r1


def triangle(a, b, c):
    def side(p, q, u, v):
        return (q[0] - p[0]) * (v - p[1]) - (q[1] - p[1]) * (u - p[0])
    def inside(u, v):
        s1, s2, s3 = side(a, b, u, v), side(b, c, u, v), side(c, a, u, v)
        return (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)
    return inside


GOLD, GOLD_DARK, GOLD_LIGHT = (250, 190, 46), (196, 128, 20), (255, 226, 120)
WHITE, INK, SKY = (255, 255, 255), (22, 30, 58), (90, 200, 255)
RED, RED_DARK, GREEN = (236, 84, 84), (170, 46, 60), (76, 200, 120)


def icons():
    coin = [
        (disc(0.06, 0.08, 0.86), GOLD_DARK),
        (disc(0, 0, 0.86), GOLD),
        (ring(0, 0, 0.56, 0.66), GOLD_DARK),
        (lambda u, v: abs(u) < 0.13 and abs(v) < 0.36, GOLD_LIGHT),
    ]
    def eye_outline(u, v):
        return abs(v) <= 0.55 * (1 - u * u) ** 0.9 if abs(u) < 1 else False
    vision = [
        (lambda u, v: eye_outline(u / 0.95, v / 0.95), WHITE),
        (disc(0, 0, 0.4), SKY),
        (disc(0, 0, 0.2), INK),
        (disc(0.12, -0.12, 0.09), WHITE),
    ]
    shop = [
        (rounded_box(-0.78, -0.28, 0.78, 0.86, 0.14), GOLD),
        (rounded_box(-0.78, -0.28, 0.78, -0.06, 0.08), GOLD_DARK),
        (ring(0, -0.28, 0.32, 0.46), WHITE),
        (lambda u, v: v > -0.06 and ring(0, -0.28, 0.32, 0.46)(u, v), GOLD),
        (disc(-0.39, 0.12, 0.07), GOLD_DARK),
        (disc(0.39, 0.12, 0.07), GOLD_DARK),
    ]
    gift = [
        (rounded_box(-0.74, -0.16, 0.74, 0.86, 0.1), RED),
        (rounded_box(-0.86, -0.42, 0.86, -0.06, 0.1), RED_DARK),
        (lambda u, v: abs(u) < 0.14 and -0.42 <= v <= 0.86, GOLD),
        (lambda u, v: ((u + 0.3) / 0.32) ** 2 + ((v + 0.62) / 0.18) ** 2 <= 1, GOLD),
        (lambda u, v: ((u - 0.3) / 0.32) ** 2 + ((v + 0.62) / 0.18) ** 2 <= 1, GOLD),
        (disc(0, -0.5, 0.14), GOLD_DARK),
    ]
    video = [
        (rounded_box(-0.9, -0.62, 0.9, 0.62, 0.22), RED),
        (triangle((-0.26, -0.34), (-0.26, 0.34), (0.4, 0)), WHITE),
    ]
    lock = [
        (ring(0, -0.3, 0.3, 0.48), (200, 206, 222)),
        (lambda u, v: v > -0.3 and ring(0, -0.3, 0.3, 0.48)(u, v) and v > 0.1, (0, 0, 0)),
        (rounded_box(-0.66, -0.08, 0.66, 0.86, 0.16), GOLD),
        (disc(0, 0.3, 0.13), GOLD_DARK),
        (lambda u, v: abs(u) < 0.06 and 0.3 <= v <= 0.6, GOLD_DARK),
    ]
    # The shackle stands above the body only: cut the ring's lower half out.
    lock[0] = (lambda u, v: v <= -0.05 and ring(0, -0.3, 0.3, 0.48)(u, v), (200, 206, 222))
    del lock[1]
    play = [(triangle((-0.5, -0.7), (-0.5, 0.7), (0.72, 0)), WHITE)]
    star = [(pickup("star"), GOLD)]
    return {"icon_coins": coin, "icon_vision": vision, "icon_shop": shop, "icon_gift": gift,
            "icon_video": video, "icon_lock": lock, "icon_play": play, "icon_star": star}


def window_icon():
    """The window's icon: the vision eye on a night-blue rounded square."""
    def eye(u, v):
        return abs(u) < 0.8 and abs(v) <= 0.42 * (1 - (u / 0.8) ** 2) ** 0.9
    return icon([
        (rounded_box(-0.96, -0.96, 0.96, 0.96, 0.3), (34, 46, 92)),
        (eye, WHITE),
        (disc(0, 0, 0.3), SKY),
        (disc(0, 0, 0.15), INK),
        (disc(0.09, -0.09, 0.07), WHITE),
        (lambda u, v: -0.62 <= v <= -0.5 and abs(u) < 0.5, GOLD),
        (lambda u, v: 0.5 <= v <= 0.62 and abs(u) < 0.5, GOLD),
    ], size=64)


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "Sprites")
    os.makedirs(root, exist_ok=True)
    for name, colour, kind in FOOTPRINTS:
        write_png(os.path.join(root, name + ".png"), picture(footprint(kind), colour))
    for name, colour in PICKUPS:
        write_png(os.path.join(root, name + ".png"), picture(pickup(name), colour))
    for name, layers in icons().items():
        write_png(os.path.join(root, name + ".png"), icon(layers))
    write_png(os.path.join(root, "..", "icon.png"), window_icon())


if __name__ == "__main__":
    main()
