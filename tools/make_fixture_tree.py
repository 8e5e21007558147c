#!/usr/bin/env python3
"""Writes a small tree of the kinds of files the main program shows, for a first look at it.

Usage: make_fixture_tree.py <folder>

The folder gets pictures of a few formats, shapes and sizes (one with transparency, one with a Japanese
name, one whose name is too long for one line), a ZIP of numbered pages, WAV tones, subfolders whose
names sort naturally ("disc 2" before "disc 10") and a text file. Files already there are rewritten;
nothing else in the folder is touched. Only the standard library is used.
"""
import math
import os
import struct
import sys
import wave
import zipfile
import zlib


def png_bytes(width, height, pixel):
    """A truecolour PNG with alpha; pixel(x, y) gives (r, g, b, a)."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 6)) +
            chunk(b"IEND", b""))


def bmp_bytes(width, height, pixel):
    """A 24-bit bottom-up BMP; pixel(x, y) gives (r, g, b, a), alpha ignored."""
    stride = (width * 3 + 3) & ~3
    data = bytearray()
    for y in reversed(range(height)):
        row = bytearray()
        for x in range(width):
            r, g, b, _ = pixel(x, y)
            row.extend((b, g, r))
        row.extend(b"\0" * (stride - len(row)))
        data.extend(row)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(data), 0, 0, 14 + len(info))
    return head + info + bytes(data)


def gradient(width, height, hue):
    def pixel(x, y):
        t = x / max(1, width - 1)
        u = y / max(1, height - 1)
        ring = 0.5 + 0.5 * math.cos(math.hypot(x - width / 2, y - height / 2) / 12.0)
        return (int(255 * (hue[0] * (1 - u) + t * u)), int(255 * hue[1] * ring), int(255 * (hue[2] * (1 - t) + u * t)),
                255)
    return pixel


def page(number, width=300, height=420):
    """A page with a bar whose length shows its number, so turned pages are told apart on screen."""
    hue = ((number * 53) % 256, (number * 97) % 256, (number * 151) % 256)

    def pixel(x, y):
        if 20 <= y < 60 and 20 <= x < 20 + number * 20:
            return (255, 255, 255, 255)
        return (hue[0], hue[1], hue[2], 255)
    return pixel


def disc(width, height):
    def pixel(x, y):
        inside = math.hypot(x - width / 2, y - height / 2) < min(width, height) * 0.4
        return (40, 160, 255, 255) if inside else (0, 0, 0, 0)
    return pixel


def write(path, data):
    with open(path, "wb") as out:
        out.write(data)


def write_tone(path, frequency, seconds=2, rate=44100):
    frames = bytearray()
    for i in range(int(seconds * rate)):
        sample = int(12000 * math.sin(2 * math.pi * frequency * i / rate))
        frames.extend(struct.pack("<hh", sample, sample))
    with wave.open(path, "wb") as out:
        out.setnchannels(2)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(bytes(frames))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = sys.argv[1]
    os.makedirs(root, exist_ok=True)
    write(os.path.join(root, "landscape.png"), png_bytes(640, 400, gradient(640, 400, (1.0, 0.6, 0.2))))
    write(os.path.join(root, "portrait.png"), png_bytes(300, 480, gradient(300, 480, (0.2, 0.8, 1.0))))
    write(os.path.join(root, "red.bmp"), bmp_bytes(256, 256, lambda x, y: (255, 0, 0, 255)))
    write(os.path.join(root, "transparent.png"), png_bytes(256, 256, disc(256, 256)))
    write(os.path.join(root, "夕焼けの空.png"), png_bytes(480, 320, gradient(480, 320, (1.0, 0.3, 0.1))))
    write(os.path.join(root, "a picture whose name is much too long to fit on one line.png"),
          png_bytes(320, 240, gradient(320, 240, (0.5, 0.5, 0.9))))
    with zipfile.ZipFile(os.path.join(root, "comic.zip"), "w", zipfile.ZIP_STORED) as archive:
        for number in range(1, 13):
            archive.writestr("p%d.png" % number, png_bytes(300, 420, page(number)))
    music = os.path.join(root, "music")
    os.makedirs(music, exist_ok=True)
    write_tone(os.path.join(music, "tone 440.wav"), 440)
    write_tone(os.path.join(music, "tone 880.wav"), 880)
    for name in ("disc 1", "disc 2", "disc 10"):
        os.makedirs(os.path.join(root, name), exist_ok=True)
    write(os.path.join(root, "notes.txt"), "A folder to look around in.\r\n".encode("utf-8"))


if __name__ == "__main__":
    main()
