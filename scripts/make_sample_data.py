#!/usr/bin/env python3
"""Writes the sample data that ships in data/: the editor's lamp object and a few texture banks.

Everything here is drawn by this script; run it again to rebuild the files byte for byte.
"""
import math
import os
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
SIZE = 256


def write_o3d(path, vertices, faces):
    """Object file: counts, capacities, positions, then 50-byte face records."""
    out = struct.pack("<iiii", len(vertices), len(faces), len(faces), len(vertices))
    for v in vertices:
        out += struct.pack("<fff", *v)
    for indices, bgra in faces:
        corners = list(indices) + [0xFFFF] * (4 - len(indices))
        out += bytes(bgra)
        out += struct.pack("<8f", 0, 0, 255, 0, 255, 255, 0, 255)
        out += struct.pack("<4H", *corners)
        out += struct.pack("<IH", 0x4, 0)  # untextured, shaded in the face colour; bank 0
    with open(path, "wb") as f:
        f.write(out)


def lamp():
    """A small bulb over a socket, about 100 units tall. Faces wind so that (B - A) x (C - B)
    points out of the lamp, the side the face queue draws."""
    r, top, mid, low = 32.0, 64.0, 24.0, -16.0
    vertices = [(0, top, 0), (r, mid, 0), (0, mid, r), (-r, mid, 0), (0, mid, -r), (0, low, 0)]
    yellow = (40, 220, 255, 64)
    amber = (0, 150, 230, 64)
    faces = []
    for i in range(4):
        a, b = 1 + i, 1 + (i + 1) % 4
        faces.append(((0, b, a), yellow))
        faces.append(((5, a, b), amber))
    # Socket: a box under the bulb.
    s, y0, y1 = 12.0, low - 24.0, low + 4.0
    base = len(vertices)
    for y in (y0, y1):
        vertices += [(-s, y, -s), (s, y, -s), (s, y, s), (-s, y, s)]
    grey = (90, 90, 90, 64)
    for i in range(4):
        a, b = base + i, base + (i + 1) % 4
        faces.append(((a + 4, b + 4, b, a), grey))
    faces.append(((base, base + 1, base + 2, base + 3), grey))
    faces.append(((base + 7, base + 6, base + 5, base + 4), grey))
    return vertices, faces


class Noise:
    """Value noise on a wrapping lattice, so that every bank tiles."""

    def __init__(self, seed, cells):
        self.cells = cells
        state = seed
        self.values = []
        for _ in range(cells * cells):
            state = (state * 1103515245 + 12345) & 0x7FFFFFFF
            self.values.append((state >> 8) / float(1 << 23))

    def at(self, x, y):
        c = self.cells
        fx, fy = x * c / SIZE, y * c / SIZE
        ix, iy = int(fx), int(fy)
        tx, ty = fx - ix, fy - iy
        tx, ty = tx * tx * (3 - 2 * tx), ty * ty * (3 - 2 * ty)
        v = lambda i, j: self.values[(j % c) * c + (i % c)]
        a = v(ix, iy) + (v(ix + 1, iy) - v(ix, iy)) * tx
        b = v(ix, iy + 1) + (v(ix + 1, iy + 1) - v(ix, iy + 1)) * tx
        return a + (b - a) * ty


def fractal(seed):
    layers = [Noise(seed + i, 4 << i) for i in range(4)]
    return lambda x, y: sum(l.at(x, y) / (1 << i) for i, l in enumerate(layers)) / 1.875


def clamp(v):
    return max(0, min(255, int(v)))


def shade(base, k):
    return tuple(clamp(c * k) for c in base)


def grey(x, y, n):
    return shade((180, 180, 180), 0.9 + 0.2 * n(x, y))


def stone(x, y, n):
    return shade((128, 124, 118), 0.6 + 0.7 * n(x, y))


def brick(x, y, n):
    row = y // 32
    offset = 32 if row % 2 else 0
    mortar = y % 32 < 3 or (x + offset) % 64 < 3
    if mortar:
        return shade((200, 196, 186), 0.85 + 0.2 * n(x, y))
    return shade((150, 70, 50), 0.7 + 0.5 * n(x, y) + 0.1 * ((x + offset) // 64 % 3) / 3)


def wood(x, y, n):
    grain = math.sin((y + 24 * n(x, y)) * 0.35) * 0.5 + 0.5
    return shade((150, 100, 55), 0.65 + 0.35 * grain)


def tiles(x, y, n):
    joint = x % 64 < 2 or y % 64 < 2
    if joint:
        return (70, 70, 70)
    chequer = ((x // 64) + (y // 64)) % 2
    base = (210, 205, 190) if chequer else (60, 80, 110)
    return shade(base, 0.9 + 0.15 * n(x, y))


def grass(x, y, n):
    return shade((70, 120, 40), 0.6 + 0.7 * n(x, y))


def metal(x, y, n):
    plate = x % 128 < 2 or y % 128 < 2
    rivet = (x % 128 - 8) ** 2 + (y % 128 - 8) ** 2 < 10
    base = (130, 135, 140)
    k = 0.85 + 0.1 * n(x, y)
    if plate:
        k = 0.55
    if rivet:
        k = 1.2
    return shade(base, k)


def plaster(x, y, n):
    return shade((220, 210, 180), 0.85 + 0.2 * n(x, y))


BANKS = [
    ("grey", grey),
    ("stone", stone),
    ("brick", brick),
    ("wood", wood),
    ("tiles", tiles),
    ("grass", grass),
    ("metal", metal),
    ("plaster", plaster),
]


def write_tga(path, pixel):
    """Uncompressed 24-bit true-colour TGA, rows bottom to top."""
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, SIZE, SIZE, 24, 0)
    rows = bytearray()
    for y in range(SIZE - 1, -1, -1):
        for x in range(SIZE):
            r, g, b = pixel(x, y)
            rows += bytes((b, g, r))
    with open(path, "wb") as f:
        f.write(header + bytes(rows))


def main():
    os.makedirs(os.path.join(ROOT, "editor"), exist_ok=True)
    write_o3d(os.path.join(ROOT, "editor", "lampe.o3d"), *lamp())
    bank_folder = os.path.join(ROOT, "bankdatabase", "emberstroke")
    os.makedirs(bank_folder, exist_ok=True)
    for number, (name, paint) in enumerate(BANKS):
        noise = fractal(1000 + number)
        write_tga(os.path.join(bank_folder, "k%04d_%s.tga" % (number, name)), lambda x, y: paint(x, y, noise))


if __name__ == "__main__":
    main()
