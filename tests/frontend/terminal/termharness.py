"""Shared pieces of glyphdemo's terminal tests: the walk through the demo, the headless runner's
dumps of each screen on it, and the SGR mouse reports a terminal sends.

Python standard library only.
"""

import json
import os
import subprocess
import sys
import tempfile

SKIP = 77
PALETTE = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
           0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]

# The whole demo, as (name, inputs) steps; after each step the screen is compared. Inputs:
# ("key", NAME) as the headless `key` takes it, ("cell", ROW, COL) 1-based, ("press"|"release",
# BUTTON). The names of text screens end in "text"; the font pages are pictures.
WALK = [
    ("introduction text", []),
    ("mouse explanation text", [("key", "Enter")]),
    ("grid text", [("key", "Space")]),
    ("grid upper left text", [("cell", 8, 25)]),
    ("grid button held text", [("cell", 18, 60), ("press", "left")]),
    ("grid released text", [("release", "left"), ("cell", 17, 61)]),
    ("gallery text", [("key", "Esc")]),
    ("gallery clicked text", [("cell", 6, 40), ("press", "left"), ("release", "left"),
                              ("press", "right"), ("release", "right")]),
    ("fonts introduction text", [("key", "Esc")]),
    ("font medieval picture", [("key", "Enter")]),
    ("font 8x14 picture", [("key", "Enter")]),
    ("font 8x8 picture", [("key", "Enter")]),
    ("fonts note text", [("key", "Enter")]),
    ("closing text", [("key", "Enter")]),
]

BUTTON_CODES = {"left": 0, "middle": 1, "right": 2}

failures = []


def check(condition, message):
    """Records a failed check and goes on, so that one run reports every fault."""
    if not condition:
        failures.append(message)
        print("FAIL: " + message, flush=True)
    return condition


def outcome():
    """The exit code for the checks so far, with the summary line."""
    if failures:
        print("%d checks failed" % len(failures))
        return 1
    print("all checks passed")
    return 0


def binary_from_arguments(usage, tools=()):
    import shutil
    if len(sys.argv) != 2:
        print(usage)
        sys.exit(2)
    missing = [tool for tool in tools if shutil.which(tool) is None]
    if missing:
        print("skipped: %s not installed" % ", ".join(missing))
        sys.exit(SKIP)
    return os.path.abspath(sys.argv[1])


class Dumps:
    """What the headless runner says of one screen."""

    def __init__(self, text, attrs, state):
        self.lines = text.split("\n")[:25]
        self.attrs = [[int(line[i:i + 2], 16) for i in range(0, 160, 2)]
                      for line in attrs.split("\n")[:25]]
        self.state = state

    def mouse_cell(self):
        """The 0-based (row, col) of the mouse cursor when it shows, else None."""
        mouse = self.state["mouse"]
        if not mouse["installed"] or not mouse["visible"] or self.state["mode"] == 0x10:
            return None
        return mouse["row"] - 1, mouse["col"] - 1


def headless_walk(binary, walk=WALK, args=()):
    """Dumps of every screen of `walk`, from the headless runner going the same way."""
    with tempfile.TemporaryDirectory() as folder:
        lines = []
        for index, (name, inputs) in enumerate(walk):
            for step in inputs:
                lines.append(" ".join(str(part) for part in step))
                lines.append("wait")
            if index == 0:
                lines.append("wait")
            for kind in ("text", "attrs", "state"):
                lines.append("%s %s/%d.%s" % (kind, folder, index, kind))
        script = os.path.join(folder, "walk.script")
        with open(script, "w") as f:
            f.write("\n".join(lines) + "\n")
        subprocess.run([binary, "--headless", "--script", script, *args], check=False,
                       capture_output=True, timeout=120)
        dumps = []
        for index in range(len(walk)):
            def read(kind):
                with open("%s/%d.%s" % (folder, index, kind), encoding="utf-8") as f:
                    return f.read()
            dumps.append(Dumps(read("text"), read("attrs"), json.loads(read("state"))))
        return dumps


def mouse_report(button, pressed, row, column):
    """What a terminal sends for a mouse event at the 1-based terminal cell (row, column) in the
    extended form: button 0-2 with pressed, or None for a move with no button."""
    code = 35 if button is None else BUTTON_CODES[button]
    final = "M" if pressed or button is None else "m"
    return "\x1b[<%d;%d;%d%s" % (code, column, row, final)


# Codes 224-253 once the mouse section loaded its cursor shapes over them: the terminal shows
# look-alikes there, not the code page's pictures.
LOADED_CODES = "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²"
LOOKALIKES = "↖↙↗↘⧖⧗OHℍℋZß▥↕⌥①②③④⑤⑥⑦⑧⑨⑩⎋↑↓◤◙"
# The same where the terminal's font is code page 437's at best (TERM=linux).
CP437_LOOKALIKES = "\\//\\XXOHHHZß≡↕A1234567890E↑↓▀◙"
