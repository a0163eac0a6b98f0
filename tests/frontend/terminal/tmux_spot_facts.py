#!/usr/bin/env python3
"""The terminal view's inspector under tmux: Ctrl+F12 on the mouse grid gives a side panel of
text where the terminal is wide enough (the picture moved over, still whole) and a one-line
summary where it is not; Ctrl+Shift+F12 writes the glyphs into the current folder and names them
on stderr once the terminal is given back.

usage: tmux_spot_facts.py GLYPHDEMO
Exit code 0 when every check holds, 1 when one fails, 77 when tmux is missing.
"""

import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import termharness as th  # noqa: E402
from tmux_e2e import Tmux  # noqa: E402

check = th.check
PANEL = 36


def to_grid_cell(tmux, top, left, row, col):
    for key in ("Enter", "Space"):
        tmux.key(key)
        tmux.settle(quiet=0.15)
    tmux.send(th.mouse_report(None, True, row + top, col + left))
    tmux.settle(quiet=0.15)


def wide(binary, folder):
    tmux = Tmux(binary, 80 + PANEL + 4, 30, "truecolor", cwd=folder)
    try:
        tmux.settle()
        tmux.key("C-F12")
        tmux.settle()
        # With the panel the picture has the 84 columns left of it, centred there.
        top, left = (30 - 25) // 2, (84 - 80) // 2
        to_grid_cell(tmux, top, left, 8, 25)
        pane = tmux.settle()
        lines = pane.split("\n")
        panel = "\n".join(line[84:] for line in lines)
        for text in ("Cell row 8  col 25", "Code 20h 32", "Screen mask 0000h",
                     "Cursor mask 1EE0h", "(1720h AND 0000h)", "XOR 1EE0h = 1EE0h",
                     "cursor E0h", "Redefined: 30"):
            check(text in panel, "wide terminal: the panel lacks %r:\n%s" % (text, panel))
        picture = [line[left:left + 80] for line in lines[top:top + 25]]
        check(picture[24].startswith("  Press the Left OR Right mouse buttons"),
              "wide terminal: the grid's prompt is not where the picture moved: %r" % picture[24])
        tmux.key("C-S-F12")
        time.sleep(0.5)
        tmux.key("C-F12")  # off: the picture is centred again, the panel gone
        pane = tmux.settle()
        check("Screen mask" not in pane, "the panel stays after Ctrl+F12")
        tmux.key("C-c")
        end = time.time() + 10
        while time.time() < end and "EXIT=" not in tmux.capture():
            time.sleep(0.1)
        pane = tmux.capture()
        names = sorted(n for n in os.listdir(folder) if ".glyphs." in n)
        check([n.rsplit(".", 1)[1] for n in names] == ["asm", "bdf", "png", "psf"],
              "Ctrl+Shift+F12 wrote %s" % names)
        check(all(n in pane for n in names), "stderr does not name the glyph files: %r" %
              pane.strip()[-400:])
    finally:
        tmux.close()


def narrow(binary, folder):
    tmux = Tmux(binary, 80, 26, "truecolor", cwd=folder)
    try:
        tmux.settle()
        tmux.key("C-F12")
        to_grid_cell(tmux, 0, 0, 8, 25)
        pane = tmux.settle()
        lines = pane.split("\n")
        check(len(lines) > 25 and "r8 c25 code 20h attr 17h" in lines[25] and
              "masks 0000h 1EE0h" in lines[25] and "1720h -> 1EE0h" in lines[25],
              "80x26: no summary below the picture: %r" % (lines[25:26],))
        check(lines[23].startswith("  A Mouse IS Installed."), "80x26: the picture moved: %r" %
              lines[23])
    finally:
        tmux.close()


def main():
    binary = th.binary_from_arguments(__doc__.strip().split("\n\n")[1], ("tmux",))
    for test in (wide, narrow):
        with tempfile.TemporaryDirectory(prefix="glyphdemo-tmux-") as folder:
            test(binary, folder)
    return th.outcome()


if __name__ == "__main__":
    sys.exit(main())
