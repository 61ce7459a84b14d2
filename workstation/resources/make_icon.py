#!/usr/bin/env python3
"""Draws the workstation's 72 x 72 window icon (korvane_icon.png).

Run once when the design changes: python3 make_icon.py
A rounded dark-blue tile with the three machine axes X (red), Y (green) and
Z (light blue) drawn from a common origin. Plain Python, no imaging library.
"""
import math
import struct
import zlib

SIZE = 72
SAMPLES = 4  # supersampling per direction, for smooth edges

BACKGROUND = (31, 58, 95)
ORIGIN = (22.0, 50.0)
AXES = [
    ((60.0, 50.0), (235, 87, 70)),   # X to the right
    ((22.0, 10.0), (90, 200, 110)),  # Y up
    ((46.0, 28.0), (110, 190, 245)), # Z into the picture
]
LINE_WIDTH = 5.0
HEAD_LENGTH = 11.0
HEAD_WIDTH = 12.0


def inside_rounded_square(x, y, margin=2.0, radius=12.0):
    lo, hi = margin, SIZE - margin
    if x < lo or x > hi or y < lo or y > hi:
        return False
    cx = min(max(x, lo + radius), hi - radius)
    cy = min(max(y, lo + radius), hi - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def distance_to_segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def inside_triangle(px, py, a, b, c):
    def side(p, q, r):
        return (p[0] - r[0]) * (q[1] - r[1]) - (q[0] - r[0]) * (p[1] - r[1])
    d1, d2, d3 = side((px, py), a, b), side((px, py), b, c), side((px, py), c, a)
    has_neg = d1 < 0 or d2 < 0 or d3 < 0
    has_pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (has_neg and has_pos)


def axis_shapes():
    shapes = []
    for (tx, ty), colour in AXES:
        ox, oy = ORIGIN
        length = math.hypot(tx - ox, ty - oy)
        ux, uy = (tx - ox) / length, (ty - oy) / length
        base = (tx - ux * HEAD_LENGTH, ty - uy * HEAD_LENGTH)
        nx, ny = -uy, ux
        head = ((tx, ty),
                (base[0] + nx * HEAD_WIDTH / 2, base[1] + ny * HEAD_WIDTH / 2),
                (base[0] - nx * HEAD_WIDTH / 2, base[1] - ny * HEAD_WIDTH / 2))
        shapes.append(((ox, oy), base, head, colour))
    return shapes


def colour_at(x, y, shapes):
    if not inside_rounded_square(x, y):
        return None
    colour = BACKGROUND
    for (ox, oy), base, head, axis_colour in shapes:
        if (distance_to_segment(x, y, ox, oy, base[0], base[1]) <= LINE_WIDTH / 2
                or inside_triangle(x, y, *head)):
            colour = axis_colour
    if math.hypot(x - ORIGIN[0], y - ORIGIN[1]) <= 4.5:
        colour = (240, 240, 240)
    return colour


def render():
    shapes = axis_shapes()
    rows = []
    for py in range(SIZE):
        row = bytearray([0])  # filter type none
        for px in range(SIZE):
            r = g = b = a = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour_at(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES, shapes)
                    if c is not None:
                        r, g, b, a = r + c[0], g + c[1], b + c[2], a + 1
            if a:
                row += bytes((r // a, g // a, b // a, a * 255 // (SAMPLES * SAMPLES)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return b"".join(rows)


def chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data
            + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def main():
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
           + chunk(b"IDAT", zlib.compress(render(), 9)) + chunk(b"IEND", b""))
    with open("korvane_icon.png", "wb") as out:
        out.write(png)


if __name__ == "__main__":
    main()
