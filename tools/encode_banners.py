#!/usr/bin/env python3
"""Encodes the three banner pictures as run-length cell streams for display/banner_streams.inc.

Usage: tools/encode_banners.py > display/banner_streams.inc

Each picture line is one screen row of the image's rectangle, starting at its left column; cells
past the end of a line are blanks. Every cell carries the attribute 17h (light grey on blue).

Stream items are little-endian words: a literal cell, or a run record 001Ah, count, cell.
Equal cells repeated 3 to 10 times become one run (longer repeats several); the blank row
between the two words is one run over the whole row.
"""

import sys

ATTRIBUTE = 0x17
RUN_MARK = 0x001A
MIN_RUN, MAX_RUN = 3, 10

CP437 = {
    " ": 32, "\u2588": 219, "\u2510": 191, "\u2502": 179, "\u2518": 217,
    "\u2514": 192, "\u2500": 196, "\u250c": 218,
}

# (name, (top, left, bottom, right), picture)
IMAGES = [
    ("AdvancedBanner", (2, 1, 14, 80), """\
 ███████┐ ████████┐ ██┐    ██┐ ███████┐ ██████┐ ██┐ ███████┐ ███████┐ ████████┐
 ██┌──██│ └██┌──██│ ██│    ██│ ██┌──██│ ██┌─██│ ██│ ██┌────┘ ██┌────┘ └██┌──██│
 ███████│  ██│  ██│  ██┐  ██┌┘ ███████│ ██│ ██│ ██│ ██│      █████┐    ██│  ██│
 ██┌──██│  ██│  ██│   ██┐██┌┘  ██┌──██│ ██│ ██│ ██│ ██│      ██┌──┘    ██│  ██│
 ██│  ██│ ████████│    ███┌┘   ██│  ██│ ██│ ██████│ ███████┐ ███████┐ ████████│
 └─┘  └─┘ └───────┘    └──┘    └─┘  └─┘ └─┘ └─────┘ └──────┘ └──────┘ └───────┘

          ███████┐ ███████┐ ████████┐ ████┐ ███████┐ ██████┐ ██┐ ███████┐
          ██┌──██│ ██┌──██│ └──██┌──┘ └██┌┘ ██┌──██│ ██┌─██│ ██│ ██┌────┘
          ██│  ██│ ███████│    ██│     ██│  ██│  ██│ ██│ ██│ ██│ ███████┐
          ██│  ██│ ██┌────┘    ██│     ██│  ██│  ██│ ██│ ██│ ██│ └────██│
          ███████│ ██│         ██│    ████┐ ███████│ ██│ ██████│ ███████│
          └──────┘ └─┘         └─┘    └───┘ └──────┘ └─┘ └─────┘ └──────┘
"""),
    ("MouseBanner", (2, 8, 14, 72), """\
          ██████████┐ ███████┐ ██┐  ██┐ ███████┐ ███████┐
          ██┌─██┌─██│ ██┌──██│ ██│  ██│ ██┌────┘ ██┌────┘
          ██│ ██│ ██│ ██│  ██│ ██│  ██│ ███████┐ █████┐
          ██│ ██│ ██│ ██│  ██│ ██│  ██│ └────██│ ██┌──┘
          ██│ ██│ ██│ ███████│ ███████│ ███████│ ███████┐
          └─┘ └─┘ └─┘ └──────┘ └──────┘ └──────┘ └──────┘

  ███████┐ ██┐  ██┐ ███████┐ ███████┐ ███████┐ ███████┐ ███████┐
  ██┌────┘ ██│  ██│ ██┌──██│ ██┌────┘ ██┌──██│ ██┌──██│ ██┌────┘
  ██│      ██│  ██│ ███████│ ███████┐ ██│  ██│ ███████│ ███████┐
  ██│      ██│  ██│ ██┌─██┌┘ └────██│ ██│  ██│ ██┌─██┌┘ └────██│
  ███████┐ ███████│ ██│ ███┐ ███████│ ███████│ ██│ ███┐ ███████│
  └──────┘ └──────┘ └─┘ └──┘ └──────┘ └──────┘ └─┘ └──┘ └──────┘
"""),
    ("GraphicsBanner", (2, 6, 14, 75), """\
 ███████┐ ███████┐ ███████┐ ███████┐ ██┐  ██┐ ████┐ ███████┐ ███████┐
 ██┌────┘ ██┌──██│ ██┌──██│ ██┌──██│ ██│  ██│ └██┌┘ ██┌────┘ ██┌────┘
 ██│ ███┐ ███████│ ███████│ ███████│ ███████│  ██│  ██│      ███████┐
 ██│ └██│ ██┌─██┌┘ ██┌──██│ ██┌────┘ ██┌──██│  ██│  ██│      └────██│
 ███████│ ██│ ███┐ ██│  ██│ ██│      ██│  ██│ ████┐ ███████┐ ███████│
 └──────┘ └─┘ └──┘ └─┘  └─┘ └─┘      └─┘  └─┘ └───┘ └──────┘ └──────┘

    ███████┐ ███████┐ ████████┐ ████┐ ███████┐ ██████┐ ██┐ ███████┐
    ██┌──██│ ██┌──██│ └──██┌──┘ └██┌┘ ██┌──██│ ██┌─██│ ██│ ██┌────┘
    ██│  ██│ ███████│    ██│     ██│  ██│  ██│ ██│ ██│ ██│ ███████┐
    ██│  ██│ ██┌────┘    ██│     ██│  ██│  ██│ ██│ ██│ ██│ └────██│
    ███████│ ██│         ██│    ████┐ ███████│ ██│ ██████│ ███████│
    └──────┘ └─┘         └─┘    └───┘ └──────┘ └─┘ └─────┘ └──────┘
"""),
]


def cells_of(line, columns):
    if len(line) > columns:
        raise SystemExit(f"line longer than its rectangle: {line!r}")
    line = line.ljust(columns)
    return [CP437[ch] | ATTRIBUTE << 8 for ch in line]


def encode_row(cells, blank_row):
    if blank_row:
        return [RUN_MARK, len(cells), cells[0]]
    words = []
    i = 0
    while i < len(cells):
        j = i
        while j < len(cells) and cells[j] == cells[i]:
            j += 1
        left = j - i
        while left >= MIN_RUN:
            n = min(left, MAX_RUN)
            words += [RUN_MARK, n, cells[i]]
            left -= n
        words += [cells[i]] * left
        i = j
    return words


def encode(name, rect, picture):
    top, left, bottom, right = rect
    rows = picture.split("\n")[:-1]
    if len(rows) != bottom - top + 1:
        raise SystemExit(f"{name}: {len(rows)} rows, rectangle has {bottom - top + 1}")
    columns = right - left + 1
    out = []
    for number, line in enumerate(rows, start=top):
        cells = cells_of(line, columns)
        if RUN_MARK in cells:
            raise SystemExit(f"{name}: a cell equals the run mark")
        out.append((number, encode_row(cells, line == "")))
    return out


def c_array(name, rows):
    lines = [f"constexpr uint8_t k{name}Stream[] = {{"]
    total = 0
    for number, words in rows:
        data = []
        for w in words:
            data += [w & 0xFF, w >> 8]
        total += len(data)
        lines.append(f"    // row {number}")
        for k in range(0, len(data), 16):
            lines.append("    " + " ".join(f"0x{b:02X}," for b in data[k:k + 16]))
    lines.append("};")
    return lines, total


def main():
    out = [
        "// Generated by tools/encode_banners.py; do not edit.",
        "// clang-format off",
    ]
    for name, rect, picture in IMAGES:
        top, left, bottom, right = rect
        lines, total = c_array(name, encode(name, rect, picture))
        raw = (bottom - top + 1) * (right - left + 1) * 2
        out.append(f"// {name}: {total} bytes for {raw} bytes of cells.")
        out += lines
    out.append("// clang-format on")
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
