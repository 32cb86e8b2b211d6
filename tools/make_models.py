#!/usr/bin/env python3
"""Writes the game's low-poly models as glTF 2.0 binaries (.glb) under assets/Models.
Run from the repository root:

    python3 tools/make_models.py

Every model is built here from boxes, prisms, cones and lumps, flat-shaded (each face has
its own vertices) and painted by vertex colours, so that a place draws each model in one
call whatever its colours. Units are metres; a model stands on y = 0 round its origin.
The crate also carries a texture, a picture of planks written here as a PNG.
"""
import json
import math
import os
import random
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "Models")


class Builder:
    """Triangles with flat normals and a colour per face."""

    def __init__(self):
        self.pos, self.nrm, self.col, self.uv = [], [], [], []

    def tri(self, a, b, c, colour, uvs=None):
        ux, uy, uz = b[0] - a[0], b[1] - a[1], b[2] - a[2]
        vx, vy, vz = c[0] - a[0], c[1] - a[1], c[2] - a[2]
        n = (uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx)
        length = math.sqrt(sum(k * k for k in n)) or 1.0
        n = tuple(k / length for k in n)
        for i, p in enumerate((a, b, c)):
            self.pos.append(tuple(float(k) for k in p))
            self.nrm.append(n)
            self.col.append(colour)
            self.uv.append(uvs[i] if uvs else (0.0, 0.0))

    def flip(self):
        """Turns every triangle so far the other way round (its normal too)."""
        for t in range(0, len(self.pos), 3):
            for k in (self.pos, self.col, self.uv):
                k[t + 1], k[t + 2] = k[t + 2], k[t + 1]
            for i in range(t, t + 3):
                self.nrm[i] = tuple(-c for c in self.nrm[i])

    def quad(self, a, b, c, d, colour, uvs=None):
        """Counter-clockwise seen from outside."""
        self.tri(a, b, c, colour, uvs and (uvs[0], uvs[1], uvs[2]))
        self.tri(a, c, d, colour, uvs and (uvs[0], uvs[2], uvs[3]))

    def box(self, centre, size, colour, top=None, uv=False):
        cx, cy, cz = centre
        hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
        p = [(cx + sx * hx, cy + sy * hy, cz + sz * hz) for sx in (-1, 1) for sy in (-1, 1) for sz in (-1, 1)]
        # index = (sx>0)*4 + (sy>0)*2 + (sz>0)
        faces = [((4, 6, 7, 5), colour), ((0, 1, 3, 2), colour), ((2, 3, 7, 6), top or colour),
                 ((0, 4, 5, 1), colour), ((1, 5, 7, 3), colour), ((0, 2, 6, 4), colour)]
        square = ((0, 0), (1, 0), (1, 1), (0, 1))
        for (a, b, c, d), col in faces:
            self.quad(p[a], p[b], p[c], p[d], col, square if uv else None)

    def prism(self, centre, radius, height, sides, colour, top_radius=None, top=None, turn=0.0, cap=True):
        """A ring of `sides` faces from y = centre.y up by `height`; a cone when top_radius is 0."""
        cx, cy, cz = centre
        r1 = radius if top_radius is None else top_radius
        ring = [(math.cos(turn + 2 * math.pi * i / sides), math.sin(turn + 2 * math.pi * i / sides)) for i in range(sides)]
        for i in range(sides):
            (c0, s0), (c1, s1) = ring[i], ring[(i + 1) % sides]
            a, b = (cx + radius * c0, cy, cz + radius * s0), (cx + radius * c1, cy, cz + radius * s1)
            d, c = (cx + r1 * c0, cy + height, cz + r1 * s0), (cx + r1 * c1, cy + height, cz + r1 * s1)
            if r1 > 0:
                self.quad(a, d, c, b, colour)
            else:
                self.tri(a, d, b, colour)
            if cap:
                self.tri((cx, cy, cz), a, b, colour)
                if r1 > 0:
                    self.tri((cx, cy + height, cz), c, d, top or colour)

    def lump(self, centre, radius, colour, squash=1.0, rng=None, detail=1):
        """A rough ball: an icosahedron (split once when `detail` is 1) with its corners pushed in and out."""
        t = (1 + 5 ** 0.5) / 2
        verts = [(-1, t, 0), (1, t, 0), (-1, -t, 0), (1, -t, 0), (0, -1, t), (0, 1, t), (0, -1, -t), (0, 1, -t),
                 (t, 0, -1), (t, 0, 1), (-t, 0, -1), (-t, 0, 1)]
        faces = [(0, 11, 5), (0, 5, 1), (0, 1, 7), (0, 7, 10), (0, 10, 11), (1, 5, 9), (5, 11, 4), (11, 10, 2),
                 (10, 7, 6), (7, 1, 8), (3, 9, 4), (3, 4, 2), (3, 2, 6), (3, 6, 8), (3, 8, 9), (4, 9, 5),
                 (2, 4, 11), (6, 2, 10), (8, 6, 7), (9, 8, 1)]
        verts = [tuple(k / math.sqrt(sum(c * c for c in v)) for k in v) for v in verts]
        for _ in range(detail):
            cache, out = {}, []

            def mid(i, j):
                key = (min(i, j), max(i, j))
                if key not in cache:
                    m = [(verts[i][k] + verts[j][k]) / 2 for k in range(3)]
                    length = math.sqrt(sum(c * c for c in m))
                    verts.append(tuple(c / length for c in m))
                    cache[key] = len(verts) - 1
                return cache[key]
            for a, b, c in faces:
                ab, bc, ca = mid(a, b), mid(b, c), mid(c, a)
                out += [(a, ab, ca), (b, bc, ab), (c, ca, bc), (ab, bc, ca)]
            faces = out
        rng = rng or random.Random(1)
        scale = [radius * rng.uniform(0.85, 1.12) for _ in verts]
        p = [(centre[0] + v[0] * s, centre[1] + v[1] * s * squash, centre[2] + v[2] * s) for v, s in zip(verts, scale)]
        for a, b, c in faces:
            # Light and dark patches, as leaves or stone catch the light.
            shade = rng.uniform(0.9, 1.08)
            col = tuple(min(1.0, k * shade) for k in colour[:3])
            self.tri(p[a], p[b], p[c], col)


def png(width, height, pixels):
    """RGB rows as a PNG file's bytes."""
    raw = b"".join(b"\x00" + bytes(pixels[y * width * 3:(y + 1) * width * 3]) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def planks_png():
    rng = random.Random(5)
    w = h = 32
    px = []
    for y in range(h):
        for x in range(w):
            board = y // 8
            edge = y % 8 == 0 or x in (0, 31)
            grain = 0.85 + 0.15 * math.sin(x * 0.7 + board * 2.1) + rng.uniform(-0.05, 0.05)
            base = (150, 105, 60) if board % 2 else (165, 118, 68)
            k = 0.55 if edge else grain
            px += [max(0, min(255, int(c * k))) for c in base]
    return png(w, h, px)


def write_glb(path, primitives, image=None):
    """primitives: list of (Builder, base colour, textured)."""
    blob = bytearray()
    views, accessors, meshes_prims, materials = [], [], [], []

    def add_view(data, target):
        while len(blob) % 4:
            blob.append(0)
        views.append({"buffer": 0, "byteOffset": len(blob), "byteLength": len(data), "target": target})
        blob.extend(data)
        return len(views) - 1

    for b, base, textured in primitives:
        n = len(b.pos)
        pos = b"".join(struct.pack("<3f", *p) for p in b.pos)
        nrm = b"".join(struct.pack("<3f", *p) for p in b.nrm)
        col = b"".join(struct.pack("<4B", *[int(round(max(0, min(1, c)) * 255)) for c in (*k[:3], 1.0)]) for k in b.col)
        idx = struct.pack(f"<{n}H", *range(n)) if n < 65536 else struct.pack(f"<{n}I", *range(n))
        lo = [min(p[k] for p in b.pos) for k in range(3)]
        hi = [max(p[k] for p in b.pos) for k in range(3)]
        attrs = {}
        accessors.append({"bufferView": add_view(pos, 34962), "componentType": 5126, "count": n, "type": "VEC3",
                          "min": lo, "max": hi})
        attrs["POSITION"] = len(accessors) - 1
        accessors.append({"bufferView": add_view(nrm, 34962), "componentType": 5126, "count": n, "type": "VEC3"})
        attrs["NORMAL"] = len(accessors) - 1
        accessors.append({"bufferView": add_view(col, 34962), "componentType": 5121, "normalized": True, "count": n,
                          "type": "VEC4"})
        attrs["COLOR_0"] = len(accessors) - 1
        if textured:
            uv = b"".join(struct.pack("<2f", *p) for p in b.uv)
            accessors.append({"bufferView": add_view(uv, 34962), "componentType": 5126, "count": n, "type": "VEC2"})
            attrs["TEXCOORD_0"] = len(accessors) - 1
        accessors.append({"bufferView": add_view(idx, 34963), "componentType": 5123 if n < 65536 else 5125,
                          "count": n, "type": "SCALAR"})
        material = {"pbrMetallicRoughness": {"baseColorFactor": [*base[:3], 1.0], "metallicFactor": 0.0,
                                             "roughnessFactor": 1.0}}
        if textured:
            material["pbrMetallicRoughness"]["baseColorTexture"] = {"index": 0}
        materials.append(material)
        meshes_prims.append({"attributes": attrs, "indices": len(accessors) - 1, "material": len(materials) - 1})
    doc = {"asset": {"version": "2.0", "generator": "seeker make_models.py"}, "scene": 0,
           "scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0, "name": os.path.basename(path)[:-4]}],
           "meshes": [{"primitives": meshes_prims}], "materials": materials, "accessors": accessors,
           "bufferViews": views, "buffers": [{"byteLength": 0}]}
    if image:
        doc["images"] = [{"bufferView": add_view(image, None), "mimeType": "image/png"}]
        del doc["bufferViews"][-1]["target"]
        doc["samplers"] = [{"magFilter": 9729, "minFilter": 9987, "wrapS": 10497, "wrapT": 10497}]
        doc["textures"] = [{"source": 0, "sampler": 0}]
    for v in doc["bufferViews"]:
        if v.get("target") is None:
            v.pop("target", None)
    while len(blob) % 4:
        blob.append(0)
    doc["buffers"][0]["byteLength"] = len(blob)
    text = json.dumps(doc, separators=(",", ":")).encode()
    while len(text) % 4:
        text += b" "
    out = (struct.pack("<III", 0x46546C67, 2, 12 + 8 + len(text) + 8 + len(blob)) +
           struct.pack("<II", len(text), 0x4E4F534A) + text + struct.pack("<II", len(blob), 0x004E4942) + bytes(blob))
    with open(path, "wb") as f:
        f.write(out)
    return len(out)


BARK = (0.42, 0.28, 0.16)
WHITE = (1.0, 1.0, 1.0)


def pine(rng, green=(0.16, 0.38, 0.2)):
    b = Builder()
    b.prism((0, 0, 0), 0.35, 2.0, 6, BARK)
    for i, (y, r, h) in enumerate([(1.4, 2.2, 2.6), (3.0, 1.7, 2.3), (4.4, 1.1, 2.0)]):
        shade = 1 + 0.08 * i
        b.prism((0, y, 0), r, h, 7, tuple(min(1, c * shade) for c in green), top_radius=0, turn=i * 0.4)
    return b


def oak(rng, green=(0.3, 0.52, 0.2)):
    b = Builder()
    b.prism((0, 0, 0), 0.45, 3.2, 6, BARK, top_radius=0.3)
    b.prism((0, 2.4, 0), 0.18, 1.4, 5, BARK, top_radius=0.08, turn=0.3)
    b.lump((0, 4.2, 0), 2.0, green, squash=0.85, rng=rng)
    b.lump((1.2, 3.7, 0.4), 1.3, green, rng=rng, detail=0)
    b.lump((-1.0, 3.9, -0.6), 1.2, green, rng=rng, detail=0)
    return b


def birch(rng):
    b = Builder()
    b.prism((0, 0, 0), 0.22, 4.5, 6, (0.9, 0.88, 0.82), top_radius=0.15)
    for y in (0.8, 1.9, 3.1):
        b.prism((0, y, 0), 0.235, 0.15, 6, (0.15, 0.14, 0.12), cap=False)
    b.lump((0, 5.0, 0), 1.4, (0.55, 0.68, 0.22), squash=1.5, rng=rng)
    return b


def bush(rng, green=(0.22, 0.45, 0.18)):
    b = Builder()
    b.lump((0, 0.55, 0), 0.8, green, squash=0.75, rng=rng, detail=0)
    b.lump((0.6, 0.4, 0.2), 0.55, green, rng=rng, detail=0)
    b.lump((-0.5, 0.45, -0.2), 0.6, green, rng=rng, detail=0)
    for x, z in ((0.3, 0.7), (-0.4, 0.5), (0.7, -0.3)):
        b.box((x, 0.9, z), (0.16, 0.16, 0.16), (0.85, 0.2, 0.25))
    return b


def rock(rng, grey=(0.52, 0.5, 0.47)):
    b = Builder()
    b.lump((0, 0.45, 0), 0.9, grey, squash=0.6, rng=rng, detail=0)
    b.lump((0.7, 0.25, 0.3), 0.45, grey, squash=0.7, rng=rng, detail=0)
    return b


def hedge(rng):
    """A unit hedge (1 x 1 x 1 on the ground), stretched to a row by its transform."""
    b = Builder()
    green = (0.18, 0.36, 0.15)
    b.box((0, 0.45, 0), (1, 0.9, 1), green, top=(0.22, 0.42, 0.17))
    b.box((0, 0.95, 0), (0.9, 0.1, 0.9), (0.24, 0.46, 0.19))
    return b


def house(rng, wall=(0.88, 0.82, 0.7), roof=(0.62, 0.25, 0.18)):
    """A unit house or warehouse (1 x 1 x 1 on the ground): walls, a gable roof, doors, windows."""
    b = Builder()
    b.box((0, 0.35, 0), (1, 0.7, 1), wall)
    top, eave = 1.0, 0.7
    # The gable roof along x, overhanging a little.
    o = 0.04
    b.quad((-0.5 - o, eave - 0.02, -0.5 - o), (-0.5 - o, top, 0), (0.5 + o, top, 0), (0.5 + o, eave - 0.02, -0.5 - o), roof)
    b.quad((0.5 + o, eave - 0.02, 0.5 + o), (0.5 + o, top, 0), (-0.5 - o, top, 0), (-0.5 - o, eave - 0.02, 0.5 + o), roof)
    for sx in (-0.5, 0.5):
        b.tri((sx, eave, -0.5), (sx, top - 0.02, 0), (sx, eave, 0.5), wall)
    door = (0.35, 0.22, 0.14)
    glass = (0.25, 0.35, 0.45)
    for sz in (-1, 1):
        b.box((0, 0.15, sz * 0.501), (0.14, 0.3, 0.01), door)
        for x in (-0.3, 0.3):
            b.box((x, 0.45, sz * 0.501), (0.12, 0.12, 0.01), glass)
    return b


def crate(rng):
    b = Builder()
    b.box((0, 1, 0), (2, 2, 2), WHITE, uv=True)
    return b


def barrel(rng):
    b = Builder()
    wood = (0.5, 0.33, 0.18)
    b.prism((0, 0, 0), 0.45, 0.5, 10, wood, top_radius=0.52, cap=True)
    b.prism((0, 0.5, 0), 0.52, 0.5, 10, wood, top_radius=0.45, cap=True)
    for y in (0.15, 0.8):
        b.prism((0, y, 0), 0.5, 0.06, 10, (0.25, 0.25, 0.28), cap=False)
    return b


def boat(rng, hull=(0.2, 0.35, 0.55)):
    b = Builder()
    # A hull of two slanted sides, pointed at +z.
    L, W, H = 3.0, 1.0, 0.6
    pts = [(-W, H, -L), (W, H, -L), (W * 1.05, H, L * 0.4), (0, H, L), (-W * 1.05, H, L * 0.4)]
    keel = [(-W * 0.6, 0, -L * 0.9), (W * 0.6, 0, -L * 0.9), (W * 0.6, 0, L * 0.35), (0, 0, L * 0.9), (-W * 0.6, 0, L * 0.35)]
    for i in range(5):
        j = (i + 1) % 5
        b.quad(keel[i], keel[j], pts[j], pts[i], hull)
    b.quad(keel[0], keel[4], keel[2], keel[1], hull)
    b.tri(keel[4], keel[3], keel[2], hull)
    deck = (0.6, 0.45, 0.28)
    b.quad(pts[0], pts[4], pts[2], pts[1], deck)
    b.tri(pts[4], pts[3], pts[2], deck)
    # The hull's outline runs clockwise seen from above: turned, its faces look outward.
    b.flip()
    b.prism((0, H, 0.2), 0.07, 4.0, 5, (0.4, 0.3, 0.2))
    # A sail is seen from both sides: the renderer lights a face from the side the eye is on.
    b.tri((0.05, H + 0.8, 0.2), (0.05, H + 3.8, 0.2), (0.05, H + 0.8, -2.2), (0.95, 0.93, 0.85))
    return b


def pier(rng):
    """A 4 x 4 section of pier: planks on posts, the planks' tops at y = 0.6."""
    b = Builder()
    for i in range(8):
        shade = 0.92 + 0.12 * ((i * 37) % 5) / 5
        b.box((0, 0.5, -1.75 + i * 0.5), (4, 0.2, 0.46), tuple(c * shade for c in (0.55, 0.4, 0.26)))
    for x in (-1.8, 1.8):
        for z in (-1.8, 1.8):
            b.prism((x, -1.5, z), 0.15, 2.3, 6, (0.35, 0.25, 0.16))
    return b


def lamp(rng):
    b = Builder()
    b.prism((0, 0, 0), 0.12, 3.4, 6, (0.15, 0.15, 0.17))
    b.box((0, 3.55, 0), (0.4, 0.35, 0.4), (1.0, 0.9, 0.55))
    b.prism((0, 3.72, 0), 0.32, 0.25, 4, (0.15, 0.15, 0.17), top_radius=0, turn=math.pi / 4)
    return b


def fence(rng, wood=(0.6, 0.47, 0.3)):
    """A 4-unit run of fence along x."""
    b = Builder()
    for x in (-2, 0, 2):
        b.box((x, 0.6, 0), (0.16, 1.2, 0.16), wood)
    for y in (0.45, 0.95):
        b.box((0, y, 0), (4, 0.12, 0.06), wood)
    return b


STONE = (0.62, 0.6, 0.58)


def wall(rng, stone=STONE):
    """A unit length of curtain wall (1 x 1 x 1 on the ground) with battlements on top; the
    transform stretches it along its length."""
    b = Builder()
    b.box((0, 0.44, 0), (1, 0.88, 1), stone, top=tuple(c * 0.9 for c in stone))
    for i in range(4):
        z = -0.375 + i * 0.25
        for x in (-0.4, 0.4):
            b.box((x, 0.94, z), (0.2, 0.12, 0.125), tuple(c * 1.05 for c in stone))
    return b


def wall_segment(rng, stone=STONE):
    """8 units of wall, 8 high and 6 thick, along z, with battlements: laid end to end."""
    b = Builder()
    dark = tuple(c * 0.85 for c in stone)
    b.box((0, 3.5, 0), (6, 7, 8), stone, top=dark)
    b.box((0, 0.3, 0), (6.3, 0.6, 8), dark)
    for i in range(4):
        z = -3 + i * 2
        for x in (-2.7, 2.7):
            b.box((x, 7.5, z), (0.6, 1.0, 1.0), stone)
    return b


def tower(rng, stone=(0.55, 0.55, 0.6), roof=(0.35, 0.22, 0.45)):
    """A round tower 8 across and 14 high, crowned with battlements and a pointed roof."""
    b = Builder()
    b.prism((0, 0, 0), 4.0, 11.0, 10, stone, top_radius=3.7)
    b.prism((0, 11.0, 0), 4.2, 0.8, 10, tuple(c * 0.9 for c in stone))
    for i in range(10):
        a = 2 * math.pi * i / 10
        b.box((3.9 * math.cos(a), 12.2, 3.9 * math.sin(a)), (0.9, 0.8, 0.9), stone)
    b.prism((0, 11.8, 0), 3.6, 4.5, 10, roof, top_radius=0)
    for a in (0.3, 2.0, 4.1):
        b.box((4.0 * math.cos(a), 7.5, 4.0 * math.sin(a)), (0.4, 1.2, 0.4), (0.1, 0.1, 0.12))
    return b


def banner(rng, cloth=(0.75, 0.15, 0.18)):
    b = Builder()
    b.prism((0, 0, 0), 0.08, 5, 5, (0.3, 0.3, 0.32))
    b.quad((0.05, 2.5, 0), (0.05, 2.5, 1.6), (0.05, 4.8, 1.6), (0.05, 4.8, 0), cloth)
    return b


def bot(rng, body, accent, kind):
    """A small character about 1.8 high: body, head, eyes, and a look of its own."""
    b = Builder()
    eye = (0.05, 0.05, 0.08)
    b.prism((0, 0.0, 0), 0.3, 0.5, 6, (0.2, 0.2, 0.22))
    b.prism((0, 0.5, 0), 0.45, 0.7, 8, body, top_radius=0.38)
    b.box((0, 1.5, 0), (0.7, 0.6, 0.6), body)
    b.box((0, 1.55, 0.3), (0.5, 0.3, 0.04), (0.9, 0.95, 1.0))
    for x in (-0.12, 0.12):
        b.box((x, 1.55, 0.325), (0.09, 0.12, 0.02), eye)
    for x in (-0.55, 0.55):
        b.box((x, 0.85, 0), (0.16, 0.5, 0.16), accent)
    if kind == 0:      # an antenna with a light
        b.prism((0, 1.8, 0), 0.03, 0.35, 4, (0.3, 0.3, 0.3))
        b.box((0, 2.2, 0), (0.12, 0.12, 0.12), accent)
    elif kind == 1:    # ears
        for x in (-0.25, 0.25):
            b.prism((x, 1.8, 0), 0.12, 0.3, 4, accent, top_radius=0)
    elif kind == 2:    # a hat
        b.prism((0, 1.8, 0), 0.45, 0.05, 8, accent)
        b.prism((0, 1.85, 0), 0.25, 0.3, 8, accent)
    elif kind == 3:    # a crest
        b.box((0, 1.9, 0), (0.08, 0.2, 0.5), accent)
    elif kind == 4:    # a visor
        b.box((0, 1.75, 0.3), (0.75, 0.06, 0.25), accent)
    else:              # horns
        for x in (-0.3, 0.3):
            b.prism((x, 1.75, 0), 0.07, 0.35, 4, accent, top_radius=0.0)
    return b


def coin(rng):
    b = Builder()
    gold = (1.0, 0.78, 0.2)
    # Upright, facing z: a disc of twelve sides.
    sides, r, t = 12, 0.5, 0.12
    ring = [(r * math.cos(2 * math.pi * i / sides), r * math.sin(2 * math.pi * i / sides)) for i in range(sides)]
    for i in range(sides):
        (x0, y0), (x1, y1) = ring[i], ring[(i + 1) % sides]
        b.quad((x0, y0 + 0.6, -t / 2), (x1, y1 + 0.6, -t / 2), (x1, y1 + 0.6, t / 2), (x0, y0 + 0.6, t / 2), (0.85, 0.62, 0.12))
        b.tri((0, 0.6, t / 2), (x0, y0 + 0.6, t / 2), (x1, y1 + 0.6, t / 2), gold)
        b.tri((0, 0.6, -t / 2), (x1, y1 + 0.6, -t / 2), (x0, y0 + 0.6, -t / 2), gold)
    b.box((0, 0.6, 0), (0.12, 0.5, t + 0.04), (1.0, 0.9, 0.45))
    return b


def gem(rng, colour=(0.2, 0.85, 0.6)):
    b = Builder()
    sides, r = 6, 0.4
    top, mid, bottom = (0, 1.1, 0), 0.75, (0, 0.15, 0)
    ring = [(r * math.cos(2 * math.pi * i / sides), mid, r * math.sin(2 * math.pi * i / sides)) for i in range(sides)]
    for i in range(sides):
        a, c = ring[i], ring[(i + 1) % sides]
        light = 1.0 if i % 2 else 0.8
        b.tri(top, c, a, tuple(min(1, k * light * 1.15) for k in colour))
        b.tri(bottom, a, c, tuple(k * light * 0.8 for k in colour))
    return b


def star(rng, colour=(1.0, 0.85, 0.25)):
    b = Builder()
    points, ro, ri, t = 5, 0.5, 0.22, 0.12
    outline = []
    for i in range(points * 2):
        a = math.pi / 2 + math.pi * i / points
        r = ro if i % 2 == 0 else ri
        outline.append((r * math.cos(a), 0.6 + r * math.sin(a)))
    n = len(outline)
    for i in range(n):
        (x0, y0), (x1, y1) = outline[i], outline[(i + 1) % n]
        b.tri((0, 0.6, t), (x0, y0, 0), (x1, y1, 0), colour)
        b.tri((0, 0.6, -t), (x1, y1, 0), (x0, y0, 0), tuple(k * 0.85 for k in colour))
    return b


def lily(rng):
    b = Builder()
    b.prism((0, 0, 0), 0.8, 0.05, 8, (0.25, 0.55, 0.25))
    b.lump((0.2, 0.12, 0.1), 0.15, (0.95, 0.75, 0.85), rng=rng, detail=0)
    return b


def reeds(rng):
    b = Builder()
    for i in range(7):
        a = i * 2.4
        x, z = 0.5 * math.cos(a) * (i % 3) / 2, 0.5 * math.sin(a) * (i % 3) / 2
        h = 1.2 + 0.3 * (i % 3)
        b.prism((x, 0, z), 0.05, h, 3, (0.45, 0.55, 0.25), top_radius=0)
        b.box((x, h * 0.8, z), (0.09, 0.25, 0.09), (0.4, 0.28, 0.15))
    return b


def models():
    r = random.Random
    out = {
        "pine": pine(r(1)), "pine_dark": pine(r(2), green=(0.1, 0.28, 0.18)), "oak": oak(r(3)),
        "oak_autumn": oak(r(4), green=(0.78, 0.45, 0.15)), "birch": birch(r(5)), "bush": bush(r(6)),
        "rock": rock(r(7)), "rock_mossy": rock(r(8), grey=(0.42, 0.48, 0.36)), "hedge": hedge(r(9)),
        "lily": lily(r(10)), "reeds": reeds(r(11)),
        "house": house(r(12)), "warehouse": house(r(13), wall=(0.62, 0.42, 0.32), roof=(0.3, 0.33, 0.38)),
        "barrel": barrel(r(15)), "boat": boat(r(16)), "boat_red": boat(r(17), hull=(0.65, 0.2, 0.15)),
        "pier": pier(r(18)), "lamp": lamp(r(19)), "fence": fence(r(20)),
        "wall": wall(r(21)), "wall_segment": wall_segment(r(22)), "tower": tower(r(23)), "banner": banner(r(24)),
        "coin": coin(r(31)), "gem": gem(r(32)), "star": star(r(33)),
    }
    looks = [((0.95, 0.55, 0.2), (0.3, 0.3, 0.35)), ((0.3, 0.4, 0.9), (0.95, 0.85, 0.3)),
             ((0.85, 0.22, 0.22), (0.2, 0.2, 0.2)), ((0.3, 0.8, 0.35), (0.9, 0.9, 0.9)),
             ((0.25, 0.7, 0.9), (0.1, 0.3, 0.6)), ((0.75, 0.62, 0.48), (0.45, 0.3, 0.2))]
    for i, (body, accent) in enumerate(looks):
        out[f"bot{i}"] = bot(r(40 + i), body, accent, i)
    return out


def main():
    os.makedirs(OUT, exist_ok=True)
    total = 0
    for name, b in sorted(models().items()):
        total += write_glb(os.path.join(OUT, name + ".glb"), [(b, WHITE, False)])
    total += write_glb(os.path.join(OUT, "crate.glb"), [(crate(None), WHITE, True)], image=planks_png())
    print(f"{total // 1024} KB of models in {os.path.normpath(OUT)}")


if __name__ == "__main__":
    main()
