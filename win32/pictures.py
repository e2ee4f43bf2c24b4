#!/usr/bin/env python3
"""Turns the program's XPM pictures into what a Windows resource holds.

usage: pictures.py bmp IN.xpm OUT.bmp   -- 24-bit bitmap (the OK glyph strip)
       pictures.py ico IN.xpm OUT.ico   -- one-image icon, 256 colours, with mask
"""
import re
import struct
import sys


def read_xpm(path):
    strings = re.findall(r'"((?:[^"\\]|\\.)*)"', open(path, encoding="ascii").read())
    width, height, count, per_pixel = (int(v) for v in strings[0].split()[:4])
    colours = {}
    for line in strings[1 : 1 + count]:
        key, spec = line[:per_pixel], line[per_pixel:].split()
        value = spec[spec.index("c") + 1]
        colours[key] = None if value.lower() == "none" else tuple(
            int(value[i : i + 2], 16) for i in (1, 3, 5))
    rows = strings[1 + count : 1 + count + height]
    pixels = [[colours[row[x * per_pixel : (x + 1) * per_pixel]] for x in range(width)]
              for row in rows]
    return width, height, pixels


def rows_bottom_up(pixels):
    return list(reversed(pixels))


def pad(data):
    return data + b"\0" * (-len(data) % 4)


def bmp(pixels, width, height):
    body = b"".join(pad(b"".join(bytes((b, g, r)) for r, g, b in (p or (0, 0, 0) for p in row)))
                    for row in rows_bottom_up(pixels))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(body), 0, 0, 14 + len(info))
    return header + info + body


def ico(pixels, width, height):
    palette = sorted({p for row in pixels for p in row if p is not None})
    if len(palette) > 256:
        sys.exit("more than 256 colours")
    index = {colour: i for i, colour in enumerate(palette)}
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette) + b"\0" * 4 * (256 - len(palette))
    colour = b"".join(pad(bytes(index.get(p, 0) for p in row)) for row in rows_bottom_up(pixels))
    mask = b"".join(
        pad(bytes(sum(0x80 >> bit for bit in range(8)
                      if x + bit < width and row[x + bit] is None) for x in range(0, width, 8)))
        for row in rows_bottom_up(pixels))
    info = struct.pack("<IiiHHIIiiII", 40, width, 2 * height, 1, 8, 0, len(colour) + len(mask),
                       0, 0, 256, 0)
    image = info + table + colour + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack(
        "<BBBBHHII", width % 256, height % 256, 0, 0, 1, 8, len(image), 6 + 16)
    return directory + image


def main():
    kind, source, target = sys.argv[1:4]
    width, height, pixels = read_xpm(source)
    data = bmp(pixels, width, height) if kind == "bmp" else ico(pixels, width, height)
    open(target, "wb").write(data)


if __name__ == "__main__":
    main()
