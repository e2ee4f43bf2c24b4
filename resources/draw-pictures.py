#!/usr/bin/env python3
"""Draws the program's pictures as XPM files (palette images Qt reads natively).

ok-glyph.xpm   36 x 18, 16 colours: the OK button's check mark, normal and
               disabled side by side, on olive that the button draws transparent;
               ok-glyph@2x.xpm the same at twice the pixels, for HiDPI screens.
mainicon.xpm   48 x 48: a text page marked .asc.
Run it from this folder after changing a drawing; commit its output.
"""
import math

OLIVE = "#808000"


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def write_xpm(path, name, rows, colours):
    height, width = len(rows), len(rows[0])
    lines = [f'"{width} {height} {len(colours)} 1",']
    lines += [f'"{key} c {value}",' for key, value in colours.items()]
    lines += [f'"{row}",' for row in rows]
    lines[-1] = lines[-1].rstrip(",")
    with open(path, "w") as out:
        out.write(f"/* XPM */\nstatic const char *{name}[] = {{\n")
        out.write("\n".join(lines) + "\n};\n")


def check_mark(scale=1):
    """Pixels of a thick check mark: 'g' body, 'd' its darker lower edge."""
    size = 18 * scale
    cells = [["." for _ in range(size)] for _ in range(size)]
    for y in range(size):
        for x in range(size):
            px, py = (x + 0.5) / scale, (y + 0.5) / scale
            d = min(segment_distance(px, py, 3.5, 9.5, 7.5, 13.5),
                    segment_distance(px, py, 7.5, 13.5, 15.0, 4.0))
            if d < 1.6:
                cells[y][x] = "g"
    for y in range(size - 1, 0, -1):
        for x in range(size):
            if cells[y][x] == "." and cells[y - 1][x] == "g":
                cells[y][x] = "d"
    return cells


def ok_glyph(scale=1):
    """The strip; at scale 2 the same drawing at twice the pixels, for HiDPI."""
    size = 18 * scale
    mark = check_mark(scale)
    normal = ["".join(row) for row in mark]
    disabled = [["." for _ in range(size)] for _ in range(size)]
    for y in range(size):
        for x in range(size):
            if mark[y][x] != "." and y + scale < size and x + scale < size:
                disabled[y + scale][x + scale] = "w"  # the emboss's light edge
    for y in range(size):
        for x in range(size):
            if mark[y][x] != ".":
                disabled[y][x] = "s"
    rows = [normal[y] + "".join(disabled[y]) for y in range(size)]
    name = "ok-glyph.xpm" if scale == 1 else f"ok-glyph@{scale}x.xpm"
    write_xpm(name, "ok_glyph", rows,
              {".": OLIVE, "g": "#00C000", "d": "#008000", "s": "#808080", "w": "#FFFFFF"})


TINY_FONT = {  # 3 x 5
    ".": [".", ".", ".", ".", "#"],
    "a": ["...", "##.", "..#", "###", "###"],
    "s": ["...", ".##", "#..", "..#", "##."],
    "c": ["...", ".##", "#..", "#..", ".##"],
}


def main_icon():
    size = 48
    cells = [[" " for _ in range(size)] for _ in range(size)]
    left, top, right, bottom, fold = 8, 3, 39, 44, 10
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            if x - left > (right - left) - fold + (y - top):  # cut corner
                continue
            edge = x in (left, right) or y in (top, bottom)
            cells[y][x] = "k" if edge else "w"
    for i in range(fold + 1):  # the fold's outline and shade
        cells[top + i][right - fold + i] = "k"
        cells[top + fold][right - fold + i] = "k"
        cells[top + i][right - fold] = "k"
        for x in range(right - fold + 1, right - fold + i):
            cells[top + i][x] = "f"
    for y in range(top + 5, top + 27, 3):  # lines of text
        end = right - 4 if y > top + fold + 1 else right - fold - 3
        for x in range(left + 4, end - (y * 7) % 6):
            cells[y][x] = "t"
    # the .asc band
    for y in range(29, 42):
        for x in range(left + 2, right - 1):
            cells[y][x] = "b"
    x0 = left + 4
    for ch in ".asc":  # each font pixel drawn 2 x 2
        glyph = TINY_FONT[ch]
        for dy, row in enumerate(glyph):
            for dx, pixel in enumerate(row):
                if pixel == "#":
                    for sy in range(2):
                        for sx in range(2):
                            cells[31 + dy * 2 + sy][x0 + dx * 2 + sx] = "w"
        x0 += len(glyph[0]) * 2 + 1
    rows = ["".join(row) for row in cells]
    write_xpm("mainicon.xpm", "mainicon", rows,
              {" ": "None", "k": "#404040", "w": "#FFFFFF", "f": "#C0C0C0",
               "t": "#808080", "b": "#0050A0"})


ok_glyph()
ok_glyph(2)
main_icon()
