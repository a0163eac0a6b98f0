#!/usr/bin/env python3
"""glyphdemo --terminal end to end under tmux, as a person in a terminal would use it: the whole
demo walked with keys and mouse reports, and at each text screen the pane must hold exactly the
headless runner's `text` dump of the same screen, centred (the mouse cursor's cell is checked on
its own, for the look-alike and colours the driver's masks give it). With 24-bit colour every
cell's colours must be the attribute's; the font pages must show as a picture of quadrant
blocks (sextants only where asked for) where the terminal has room for one to be read, else as
a one-line card; TERM=linux gets stand-ins its console font has and its screen cleared at the
end; a terminal smaller than 80x25 gets a message until it is made larger.

usage: tmux_e2e.py GLYPHDEMO
Exit code 0 when every check holds, 1 when one fails, 77 when tmux is missing.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import termharness as th  # noqa: E402

check = th.check


class Tmux:
    def __init__(self, binary, width, height, colorterm, term="tmux-256color", args=(), cwd=None):
        # The server's socket in a folder of our own, made at once (no name to race for) and
        # removed with it when the server is gone.
        self.folder = tempfile.mkdtemp(prefix="glyphdemo-tmux-")
        self.socket = os.path.join(self.folder, "socket")
        self.width, self.height = width, height
        env = "TERM=%s COLORTERM=%s LC_ALL=C.UTF-8" % (term, colorterm)
        self.tmux("-f", "/dev/null", "new-session", "-d", "-x", str(width), "-y", str(height),
                  *(["-c", cwd] if cwd else []),
                  "%s %s --terminal %s; echo EXIT=$?; sleep 60" % (env, binary, " ".join(args)))
        self.tmux("set-option", "-g", "status", "off")

    def tmux(self, *args):
        return subprocess.run(["tmux", "-S", self.socket] + list(args), check=False,
                              capture_output=True, timeout=20).stdout.decode("utf-8", "replace")

    def capture(self, escapes=False):
        return self.tmux("capture-pane", "-p", "-N", "-t", "0", *(["-e"] if escapes else []))

    def settle(self, quiet=0.3, limit=10):
        """The pane once it has stopped changing for `quiet` seconds."""
        last, since, end = None, time.time(), time.time() + limit
        while time.time() < end:
            now = self.capture()
            if now != last:
                last, since = now, time.time()
            elif time.time() - since >= quiet:
                break
            time.sleep(0.05)
        return last

    def send(self, text):
        self.tmux("send-keys", "-t", "0", "-l", text)

    def key(self, name):
        tmux_names = {"Enter": "Enter", "Esc": "Escape", "Space": "Space"}
        self.tmux("send-keys", "-t", "0", tmux_names.get(name, name))

    def resize(self, width, height):
        self.width, self.height = width, height
        self.tmux("resize-window", "-t", "0", "-x", str(width), "-y", str(height))

    def close(self):
        self.tmux("kill-server")
        shutil.rmtree(self.folder, ignore_errors=True)


def region(pane_text, tmux):
    """The 80x25 cells where the picture lies, centred, each line padded to 80."""
    lines = pane_text.split("\n")
    top, left = (tmux.height - 25) // 2, (tmux.width - 80) // 2
    out = []
    for row in range(25):
        line = lines[top + row] if top + row < len(lines) else ""
        out.append(line[left:left + 80].ljust(80))
    return out


SGR = re.compile(r"\x1b\[([0-9;]*)m")


def cell_colours(pane_escapes, tmux):
    """(fg, bg) as 0xRRGGBB (None for the terminal's default) of each cell of the region, from
    capture-pane's escape sequences; cells past a line's end are None."""
    top, left = (tmux.height - 25) // 2, (tmux.width - 80) // 2
    grid = []
    fg = bg = None
    reverse = False
    for line in pane_escapes.split("\n")[top:top + 25]:
        row, pos, column = [], 0, 0
        while pos < len(line):
            match = SGR.match(line, pos)
            if match:
                params = [int(p) if p else 0 for p in match.group(1).split(";")]
                i = 0
                while i < len(params):
                    p = params[i]
                    if p == 0:
                        fg = bg = None
                        reverse = False
                    elif p in (7, 27):
                        reverse = p == 7
                    elif p in (38, 48) and params[i + 1] == 2:
                        rgb = params[i + 2] << 16 | params[i + 3] << 8 | params[i + 4]
                        fg, bg = (rgb, bg) if p == 38 else (fg, rgb)
                        i += 4
                    elif p in (38, 48) and params[i + 1] == 5:
                        i += 2
                    elif p == 39:
                        fg = None
                    elif p == 49:
                        bg = None
                    i += 1
                pos = match.end()
                continue
            if column >= left:
                row.append((bg, fg) if reverse else (fg, bg))
            column += 1
            pos += 1
        grid.append(row[:80] + [None] * (80 - len(row[:80])))
    return grid


def expected_cell(char, dumps, row, col, lookalikes=th.LOOKALIKES):
    """The characters allowed at a cell: the dump's, or the look-alike of a loaded shape."""
    allowed = {char}
    index = th.LOADED_CODES.find(char)
    if index >= 0:
        allowed.add(lookalikes[index])
    if char == "\u00a0":
        allowed.add(" ")
    return allowed


def compare_text(name, tmux, dumps, pane, lookalikes=th.LOOKALIKES):
    shown = region(pane, tmux)
    mouse = dumps.mouse_cell()
    bad = []
    for row in range(25):
        want = dumps.lines[row].ljust(80)
        for col in range(80):
            if mouse == (row, col):
                continue
            if shown[row][col] not in expected_cell(want[col], dumps, row, col, lookalikes):
                bad.append((row + 1, col + 1, want[col], shown[row][col]))
    check(not bad, "%s at %dx%d: %d cells differ from the text dump, first %s" %
          (name, tmux.width, tmux.height, len(bad), bad[:4]))
    if mouse is not None:
        # The driver's masks applied to the cell's character, as the window's scanout does.
        under = dumps.lines[mouse[0]].ljust(80)[mouse[1]]
        code = CODE_OF.get(under)
        if check(code is not None, "%s: no code for %r under the mouse" % (name, under)):
            masks = dumps.state["mouse"]
            code_shown = (code & masks["screenMask"] & 0xFF) ^ (masks["cursorMask"] & 0xFF)
            got = region(pane, tmux)[mouse[0]][mouse[1]]
            check(got in expected_cell(CP437[code_shown], dumps, *mouse, lookalikes),
                  "%s: the mouse cursor's cell shows %r for code %02Xh" % (name, got, code_shown))


# Code page 437 as the `text` dump writes it (1-31 as pictures, 0 and 32 blank, 255 NBSP).
CP437 = [" "] + list("☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼") + \
    [bytes([b]).decode("cp437") for b in range(32, 127)] + ["⌂"] + \
    [bytes([b]).decode("cp437") for b in range(128, 255)] + ["\u00a0"]
CODE_OF = {char: code for code, char in reversed(list(enumerate(CP437)))}


def compare_colours(name, tmux, dumps, pane_escapes):
    colours = cell_colours(pane_escapes, tmux)
    shown = region(tmux.capture(), tmux)
    mouse = dumps.mouse_cell()
    bad = []
    seen = 0
    for row in range(25):
        for col in range(80):
            got = colours[row][col]
            if got is None or (row, col) == mouse:
                continue
            seen += 1
            attr = dumps.attrs[row][col]
            fg, bg = th.PALETTE[attr & 15], th.PALETTE[(attr >> 4) & 7]
            visible = shown[row][col] not in (" ", "\u00a0")
            if got[1] != bg or (visible and got[0] != fg):
                bad.append((row + 1, col + 1, "%02X" % attr, got))
    check(not bad, "%s: %d cells in the wrong colours, first %s" % (name, len(bad), bad[:3]))
    check(seen >= 80, "%s: only %d cells with colours in the capture" % (name, seen))
    if mouse is not None and colours[mouse[0]][mouse[1]] is not None:
        # The default masks invert the colours under the cursor; the demo's own keep them.
        mask = dumps.state["mouse"]
        attr = dumps.attrs[mouse[0]][mouse[1]]
        shown_attr = ((attr << 8 & mask["screenMask"]) ^ mask["cursorMask"]) >> 8 & 0xFF
        want = (th.PALETTE[shown_attr & 15], th.PALETTE[(shown_attr >> 4) & 7])
        check(colours[mouse[0]][mouse[1]] == want,
              "%s: the mouse cursor's cell in %s, expected %06X on %06X" %
              (name, colours[mouse[0]][mouse[1]], want[0], want[1]))


CARD = "the font page needs 160×60 or graphics; any key goes on"


def is_sextant(c):
    return 0x1FB00 <= ord(c) <= 0x1FB3B


def walk(binary, dumps, width, height, colorterm, term="tmux-256color", args=()):
    """The whole demo; the font pages as a card below 160x60, else quadrants, or sextants where
    --terminal-graphics asks for them."""
    tmux = Tmux(binary, width, height, colorterm, term, args)
    sextants = "sextants" in args
    card = not args and (width < 160 or height < 60)
    console = term == "linux"
    lookalikes = th.CP437_LOOKALIKES if console else th.LOOKALIKES
    label = "%dx%d %s %s" % (width, height, term, " ".join(args))
    try:
        top, left = (height - 25) // 2, (width - 80) // 2
        held = None
        for index, (name, inputs) in enumerate(th.WALK):
            for step in inputs:
                if step[0] == "key":
                    tmux.key(step[1])
                elif step[0] == "cell":
                    position = (step[1] + top, step[2] + left)
                    tmux.send(th.mouse_report(None, True, *position))
                elif step[0] in ("press", "release"):
                    tmux.send(th.mouse_report(step[1], step[0] == "press", *position))
                    held = step[1] if step[0] == "press" else None
                tmux.settle(quiet=0.15)
            pane = tmux.settle()
            if name.endswith("text"):
                compare_text(name, tmux, dumps[index], pane, lookalikes)
                if colorterm == "truecolor":
                    compare_colours(name, tmux, dumps[index], tmux.capture(escapes=True))
                if console:
                    outside = sorted({c for c in pane if c != "\n" and c not in CODE_OF})
                    check(not outside, "%s at %s: characters no code page 437 font has: %s" %
                          (name, label, outside))
            elif card:
                check(CARD in pane and sum(1 for c in pane if 0x2580 <= ord(c) <= 0x259F) == 0,
                      "%s at %s: not the one-line card: %r" % (name, label, pane.strip()[:200]))
            else:
                # A picture of block symbols over most of the pane, no text of the dump.
                blocks = sum(1 for c in pane if 0x2580 <= ord(c) <= 0x259F or is_sextant(c))
                check(blocks > 200, "%s at %s: only %d block symbols" % (name, label, blocks))
                check(sextants == any(is_sextant(c) for c in pane),
                      "%s at %s: sextants %s" % (name, label, "missing" if sextants else "sent"))
            if not sextants:
                check(not any(is_sextant(c) for c in pane), "%s at %s: a sextant was sent" %
                      (name, label))
        del held
        # The program has ended; its closing screen stays until a key.
        time.sleep(0.3)
        check("EXIT=" not in tmux.capture(), "glyphdemo ended before a key after the end")
        tmux.key("Space")
        end = time.time() + 10
        while time.time() < end and "EXIT=" not in tmux.capture():
            time.sleep(0.1)
        pane = tmux.capture()
        check("EXIT=0" in pane, "no exit code 0 after the end and a key: %r" %
              pane.strip()[-200:])
        # The closing screen is gone: by the alternate screen, or cleared without one.
        closing = [line.strip() for line in dumps[-1].lines if len(line.strip()) > 10]
        check(closing and not any(line in pane for line in closing),
              "%s: the demo's screen stays behind after the end: %r" % (label, pane.strip()[:300]))
    finally:
        tmux.close()


def too_small(binary):
    tmux = Tmux(binary, 60, 20, "truecolor")
    try:
        pane = tmux.settle()
        check("80x25" in pane and "60x20" in pane,
              "a 60x20 terminal: no message asking for 80x25: %r" % pane.strip()[:200])
        tmux.resize(80, 25)
        pane = tmux.settle()
        check("Press any key" in pane or "key" in pane.lower(),
              "after growing to 80x25 the introduction does not show: %r" % pane[:300])
        check("80x25" not in pane, "the message stays after growing to 80x25")
    finally:
        tmux.close()


def main():
    binary = th.binary_from_arguments(__doc__.strip().split("\n\n")[1], ("tmux",))
    dumps = th.headless_walk(binary)
    walk(binary, dumps, 80, 25, "truecolor")
    walk(binary, dumps, 132, 43, "", "xterm-256color")
    walk(binary, dumps, 160, 60, "truecolor", "xterm-256color")
    walk(binary, dumps, 80, 25, "truecolor", "xterm-256color", ["--terminal-graphics", "sextants"])
    walk(binary, dumps, 80, 25, "", "linux")
    too_small(binary)
    return th.outcome()


if __name__ == "__main__":
    sys.exit(main())
