#!/usr/bin/env python3
"""The window's inspector on a virtual X server: Ctrl+F12 widens the window by the panel where the
desktop has room and lays the panel over the picture, away from the pointer, where it has none;
the picture and the mouse go on as before; the panel follows the pointer; Ctrl+Shift+F12 writes
the glyphs; Ctrl+F12 again gives the window back its size.

usage: window_spot_facts.py GLYPHDEMO
Exit code 0 when every check holds, 1 when one fails, 77 when Xvfb, xdotool or xwd is missing.
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xharness  # noqa: E402
from window_e2e import check, ended, headless_screenshots, outcome, run_test, shows, YELLOW, \
    CURSOR_ALLOWANCE  # noqa: E402

PANEL_PAPER = 0x181828
PANEL = 264 * 2  # the panel's width at the scale of a 1440x1080 window


def panel_columns(shot, x0, x1):
    """How many pixels of columns x0..x1 show the panel's paper."""
    return sum(1 for y in range(0, shot.height, 4) for x in range(x0, x1, 4)
               if shot.at(x, y) == PANEL_PAPER)


def to_grid(demo, binary, folder):
    """The demo empties the keyboard buffer before each key it waits for: a key goes once its
    screen shows."""
    screens = headless_screenshots(binary, folder, "grid", ["Space"])
    demo.find_window()
    demo.focus()
    demo.move(300, 300)
    check(shows(demo, screens[0]) <= CURSOR_ALLOWANCE, "the introduction does not show")
    demo.key("space")
    check(shows(demo, screens[1]) <= CURSOR_ALLOWANCE, "the mouse section does not show")
    demo.key("Return")


def cursor_box(demo, left, right):
    """The yellow mouse cursor's bounding box within columns left..right, waited for."""
    return xharness.wait_for(lambda: demo.capture().find(YELLOW, left=left, right=right), 20)


def test_beside_the_picture(binary, folder):
    xvfb = xharness.Xvfb(2400, 1200)
    demo = xharness.Demo(xvfb, binary, cwd=folder)
    try:
        to_grid(demo, binary, folder)
        demo.move(300, 300)
        check(cursor_box(demo, 0, 1440), "no mouse cursor on the grid")
        demo.key("ctrl+F12")
        widened = xharness.wait_for(lambda: demo.capture().width == 1440 + PANEL, 20)
        shot = demo.capture()
        check(widened, "the inspector widened the window to %dx%d, not %dx1080" %
              (shot.width, shot.height, 1440 + PANEL))
        check("inspector" in demo.title(), "the title does not say inspector: %r" % demo.title())
        drawn = xharness.wait_for(
            lambda: panel_columns(demo.capture(), 1440, 1440 + PANEL) > PANEL * 1080 / 16 / 8, 20)
        check(drawn, "the panel beside the picture is not drawn")
        # The picture keeps its place and size; the mouse follows the pointer over it.
        demo.move(300, 300)
        box = cursor_box(demo, 0, 1440)
        check(box and 0 <= box[0] < 400, "the mouse cursor does not follow the pointer: %s" %
              (box,))
        before = demo.capture()
        demo.move(1100, 800)  # another quadrant: the panel describes another cell
        check(xharness.wait_for(lambda: cursor_box(demo, 1000, 1440), 20),
              "no mouse cursor in the lower right quadrant")
        after = demo.capture()
        panel_changed = any(before.at(x, y) != after.at(x, y)
                            for y in range(0, 1080, 2) for x in range(1440, 1440 + PANEL, 2))
        check(panel_changed, "the panel did not follow the pointer")

        demo.key("ctrl+shift+F12")
        def finished_exports():
            # A file still being written is a hidden ".NAME.part" until it takes its name.
            found = sorted(n for n in os.listdir(folder)
                           if ".glyphs." in n and not n.startswith("."))
            return found if len(found) == 4 else None
        names = xharness.wait_for(finished_exports, 20)
        check(names and [n.rsplit(".", 1)[1] for n in names] == ["asm", "bdf", "png", "psf"],
              "the export wrote %s" % (names,))
        if names:
            with open(os.path.join(folder, names[3]), "rb") as f:
                check(f.read(4) == b"\x72\xb5\x4a\x86", "the .psf is no PSF2 font")
            sheet = xharness.read_png(os.path.join(folder, names[2]))
            check(sheet.width > 16 * 16, "the sheet is %dx%d" % (sheet.width, sheet.height))

        demo.key("ctrl+F12")
        back = xharness.wait_for(lambda: demo.capture().width == 1440, 20)
        check(back, "switched off, the window is %d wide, not 1440" % demo.capture().width)
        check(demo.title() == "glyphdemo - vga", "the title is %r" % demo.title())
        demo.close()
        ended(demo, "closing the window with the inspector", 0)
    finally:
        demo.kill()
        xvfb.stop()


def test_over_the_picture(binary, folder):
    (introduction,) = headless_screenshots(binary, folder, "vga", [])
    xvfb = xharness.Xvfb(1600, 1200)
    demo = xharness.Demo(xvfb, binary, cwd=folder)
    try:
        demo.find_window()
        demo.focus()
        # The introduction with the inspector on: no room beside it, so the panel lies over the
        # picture, which stays as it is outside the panel.
        demo.key("ctrl+F12")
        demo.move(1300, 300)  # right half: the panel goes to the left
        shot = xharness.wait_for(
            lambda: (lambda s: s if panel_columns(s, 0, PANEL) > PANEL * 1080 / 16 / 8 else
                     None)(demo.capture()), 20)
        check(shot is not None, "no panel over the left of the picture")
        if shot:
            check(shot.width == 1440, "the window is %d wide: it should stay 1440" % shot.width)
            check(panel_columns(shot, 1440 - PANEL, 1440) == 0,
                  "the panel covers the right of the picture, where the pointer is")
            bad = sum(1 for y in range(0, 1080, 6) for x in range(PANEL + 8, 1440, 6)
                      if shot.at(x, y) != introduction.at(int((x + 0.5) * introduction.width / 1440),
                                                          int((y + 0.5) * introduction.height / 1080)))
            check(bad <= CURSOR_ALLOWANCE, "beside the panel %d pixels differ from the "
                  "headless screenshot" % bad)
        demo.move(100, 300)  # left half: the panel moves to the right
        moved = xharness.wait_for(
            lambda: panel_columns(demo.capture(), 1440 - PANEL, 1440) > PANEL * 1080 / 16 / 8,
            20)
        check(moved, "the panel did not move away from the pointer")
        demo.close()
        ended(demo, "closing the window with the panel over the picture", 0)
    finally:
        demo.kill()
        xvfb.stop()


def main():
    binary, code = xharness.binary_from_arguments(__doc__)
    if binary is None:
        return code
    for test in [test_beside_the_picture, test_over_the_picture]:
        with tempfile.TemporaryDirectory(prefix="glyphdemo-xvfb-") as folder:
            run_test(test.__name__, lambda: test(binary, folder))
    return outcome()


if __name__ == "__main__":
    sys.exit(main())
