#!/usr/bin/env python3
"""Draws the program's own pictures: the window icon (tessara.png, 32 x 32) and the default
logo (logo.png, 81 x 80, with an alpha channel). Run it from this folder; the PNGs are committed."""
import struct
import zlib


def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a); writes an 8-bit RGBA PNG."""
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def inside_rounded(x, y, w, h, r):
    cx = min(max(x, r), w - 1 - r)
    cy = min(max(y, r), h - 1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


TEAL = (0, 121, 140, 255)
WHITE = (255, 255, 255, 255)
DARK = (20, 30, 40, 255)
CLEAR = (0, 0, 0, 0)


def icon(x, y):
    # A finder pattern in the top-left, a scatter of modules elsewhere, on a white tile.
    if not inside_rounded(x, y, 32, 32, 4):
        return CLEAR
    mx, my = (x - 2) // 4, (y - 2) // 4
    if not (0 <= mx < 7 and 0 <= my < 7) or x < 2 or y < 2:
        return WHITE
    if mx <= 2 and my <= 2:
        ring = max(abs(x - 2 - 5.5), abs(y - 2 - 5.5))
        return TEAL if ring > 4.5 or ring < 2.5 else WHITE
    return TEAL if (mx * 3 + my * 5 + mx * my) % 3 == 0 else WHITE


def logo(x, y):
    # A teal tile with a white "T" and a white rim.
    w, h = 81, 80
    if not inside_rounded(x, y, w, h, 12):
        return CLEAR
    if not inside_rounded(x - 5, y - 5, w - 10, h - 10, 8) or x < 5 or y < 5:
        return WHITE
    bar = 18 <= y < 30 and 16 <= x < 65
    stem = 30 <= y < 64 and 34 <= x < 47
    return WHITE if bar or stem else TEAL


write_png("tessara.png", 32, 32, icon)
write_png("logo.png", 81, 80, logo)
