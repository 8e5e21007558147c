#!/usr/bin/env python3
"""Draws the programs' PNG images and icons from the vector descriptions in resources/art at build time.

Usage: make_images.py <description.txt> <out.png | out.ico | out.bmp>

An ".ico" output holds the image as one 32-bit uncompressed entry (straight alpha, an empty mask).
A ".bmp" output is a 24-bit bitmap file with rows bottom-up; the image is laid over black (no alpha).

A description is a list of lines (anything after '#' is a comment):

  image <width> <height>            canvas size; starts fully transparent
  cell <side>                       side of the square cells that 'at' addresses (default: the height)
  at <index> <name>                 later coordinates are relative to cell <index>, shapes paint again;
                                    <name> documents the cell
  origin <x> <y>                    later coordinates are relative to (x, y)
  color <r> <g> <b> [<a>]           paint colour (straight alpha, 0-255)
  vgrad <y0> <y1> <r> <g> <b> <a> <r> <g> <b> <a>
                                    vertical gradient between rows y0 and y1 (clamped outside)
  paint | erase                     shapes add colour, or cut coverage away (erase)
  rect <x0> <y0> <x1> <y1>          axis-aligned rectangle (edges may be fractional)
  poly <x> <y> <x> <y> ...          polygon, even-odd rule
  circle <cx> <cy> <r>              filled disc
  ring <cx> <cy> <r> <w>            circle outline of width w centred on radius r
  arc <cx> <cy> <r> <w> <a0> <a1>   part of a ring from angle a0 to a1 (degrees, 0 = right, 90 = down)
  line <x0> <y0> <x1> <y1> <w>      segment of width w with round caps
  scale <n>                         a PNG output is the canvas enlarged n times, each pixel an n x n block
                                    (large images are drawn small and written large)

Every pixel is sampled 4 x 4 times; coverage scales the paint's alpha. Only the standard library is used,
so that the 32-bit and 64-bit builds get the same bytes without running any Windows program.
"""
import math
import struct
import sys
import zlib

SS = 4  # samples per pixel side
OFFS = [(i + 0.5) / SS for i in range(SS)]


class canvas_t:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.scale = 1
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]  # straight RGB, alpha, all 0..1

    def apply(self, inside, bbox, colour_at, erase):
        x0, y0, x1, y1 = bbox
        x0 = max(0, int(math.floor(x0)))
        y0 = max(0, int(math.floor(y0)))
        x1 = min(self.w, int(math.ceil(x1)))
        y1 = min(self.h, int(math.ceil(y1)))
        for y in range(y0, y1):
            for x in range(x0, x1):
                hits = 0
                for oy in OFFS:
                    for ox in OFFS:
                        if inside(x + ox, y + oy):
                            hits += 1
                if not hits:
                    continue
                cov = hits / (SS * SS)
                p = self.px[y * self.w + x]
                if erase:
                    p[3] *= 1.0 - cov
                    continue
                r, g, b, a = colour_at(y + 0.5)
                sa = a * cov
                da = p[3]
                oa = sa + da * (1.0 - sa)
                if oa <= 0:
                    continue
                for i, c in enumerate((r, g, b)):
                    p[i] = (c * sa + p[i] * da * (1.0 - sa)) / oa
                p[3] = oa

    def png(self):
        rows = []
        n = self.scale
        for y in range(self.h):
            row = bytearray([0])
            for x in range(self.w):
                r, g, b, a = self.px[y * self.w + x]
                ab = int(round(a * 255))
                if ab == 0:
                    row += b"\0\0\0\0" * n
                else:
                    row += bytes([int(round(r * 255)), int(round(g * 255)), int(round(b * 255)), ab]) * n
            rows += [bytes(row)] * n

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        ihdr = struct.pack(">IIBBBBB", self.w * n, self.h * n, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
                + chunk(b"IEND", b""))

    def ico(self):
        # BITMAPINFOHEADER of twice the height (colour rows, then the mask rows), rows bottom-up in BGRA.
        mask_row = ((self.w + 31) // 32) * 4
        pixels = bytearray()
        for y in reversed(range(self.h)):
            for x in range(self.w):
                r, g, b, a = self.px[y * self.w + x]
                ab = int(round(a * 255))
                pixels += b"\0\0\0\0" if ab == 0 else bytes(
                    [int(round(b * 255)), int(round(g * 255)), int(round(r * 255)), ab])
        image = (struct.pack("<IiiHHIIiiII", 40, self.w, 2 * self.h, 1, 32, 0, len(pixels) + mask_row * self.h,
                             0, 0, 0, 0) + bytes(pixels) + bytes(mask_row * self.h))
        # A side of 256 is written as 0 in the directory entry.
        entry = struct.pack("<BBBBHHII", self.w % 256, self.h % 256, 0, 0, 1, 32, len(image), 6 + 16)
        return struct.pack("<HHH", 0, 1, 1) + entry + image


    def bmp(self):
        row_size = (self.w * 3 + 3) // 4 * 4
        pixels = bytearray()
        for y in reversed(range(self.h)):
            row = bytearray()
            for x in range(self.w):
                r, g, b, a = self.px[y * self.w + x]
                row += bytes(int(round(c * a * 255)) for c in (b, g, r))
            pixels += row + bytes(row_size - len(row))
        info = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
        return struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info)) + info + pixels


def seg_dist2(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    l2 = dx * dx + dy * dy
    t = 0.0 if l2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / l2))
    qx, qy = ax + t * dx - px, ay + t * dy - py
    return qx * qx + qy * qy


def in_poly(pts, x, y):
    inside = False
    n = len(pts)
    j = n - 1
    for i in range(n):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def angle_in(a, a0, a1):
    a = a % 360.0
    a0 %= 360.0
    a1 %= 360.0
    return a0 <= a <= a1 if a0 <= a1 else a >= a0 or a <= a1


def main(src, dst):
    canvas = None
    cell = None
    ox = oy = 0.0
    colour = lambda y: (1.0, 1.0, 1.0, 1.0)
    erase = False
    for lineno, raw in enumerate(open(src, encoding="utf-8"), 1):
        words = raw.split("#", 1)[0].split()
        if not words:
            continue
        op, args = words[0], words[1:]
        try:
            nums = [float(a) for a in args] if op not in ("at",) else None
        except ValueError:
            sys.exit(f"{src}:{lineno}: numbers expected")

        def pts(vals):
            return [(vals[i] + ox, vals[i + 1] + oy) for i in range(0, len(vals), 2)]

        if op == "image":
            canvas = canvas_t(int(nums[0]), int(nums[1]))
            cell = cell or canvas.h
            continue
        if canvas is None:
            sys.exit(f"{src}:{lineno}: 'image' must come first")
        if op == "cell":
            cell = nums[0]
        elif op == "scale":
            canvas.scale = int(nums[0])
        elif op == "at":
            ox, oy = int(args[0]) * cell, 0.0
            erase = False
        elif op == "origin":
            ox, oy = nums[0], nums[1]
        elif op == "color":
            c = [v / 255.0 for v in nums] + ([1.0] if len(nums) == 3 else [])
            colour = lambda y, c=c: tuple(c)
        elif op == "vgrad":
            y0, y1 = nums[0] + oy, nums[1] + oy
            c0 = [v / 255.0 for v in nums[2:6]]
            c1 = [v / 255.0 for v in nums[6:10]]

            def colour(y, y0=y0, y1=y1, c0=c0, c1=c1):
                t = 0.0 if y1 == y0 else max(0.0, min(1.0, (y - y0) / (y1 - y0)))
                return tuple(a + (b - a) * t for a, b in zip(c0, c1))
        elif op == "paint":
            erase = False
        elif op == "erase":
            erase = True
        elif op == "rect":
            (x0, y0), (x1, y1) = pts(nums)
            canvas.apply(lambda x, y: x0 <= x < x1 and y0 <= y < y1, (x0, y0, x1, y1), colour, erase)
        elif op == "poly":
            p = pts(nums)
            xs, ys = [q[0] for q in p], [q[1] for q in p]
            canvas.apply(lambda x, y: in_poly(p, x, y), (min(xs), min(ys), max(xs), max(ys)), colour, erase)
        elif op == "circle":
            cx, cy, r = nums[0] + ox, nums[1] + oy, nums[2]
            canvas.apply(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r,
                         (cx - r, cy - r, cx + r, cy + r), colour, erase)
        elif op in ("ring", "arc"):
            cx, cy, r, w = nums[0] + ox, nums[1] + oy, nums[2], nums[3]
            lo, hi = (r - w / 2) ** 2, (r + w / 2) ** 2
            a0, a1 = (nums[4], nums[5]) if op == "arc" else (0.0, 360.0)

            def inside(x, y, cx=cx, cy=cy, lo=lo, hi=hi, a0=a0, a1=a1, full=(op == "ring")):
                d = (x - cx) ** 2 + (y - cy) ** 2
                if not lo <= d <= hi:
                    return False
                return full or angle_in(math.degrees(math.atan2(y - cy, x - cx)), a0, a1)

            R = r + w / 2
            canvas.apply(inside, (cx - R, cy - R, cx + R, cy + R), colour, erase)
        elif op == "line":
            (ax, ay), (bx, by) = pts(nums[:4])
            hw = nums[4] / 2
            canvas.apply(lambda x, y: seg_dist2(x, y, ax, ay, bx, by) <= hw * hw,
                         (min(ax, bx) - hw, min(ay, by) - hw, max(ax, bx) + hw, max(ay, by) + hw), colour, erase)
        else:
            sys.exit(f"{src}:{lineno}: unknown operation '{op}'")
    if canvas is None:
        sys.exit(f"{src}: no 'image' line")
    with open(dst, "wb") as f:
        f.write(canvas.ico() if dst.endswith(".ico") else canvas.bmp() if dst.endswith(".bmp") else canvas.png())


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
