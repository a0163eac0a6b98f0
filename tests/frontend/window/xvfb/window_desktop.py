#!/usr/bin/env python3
"""glyphdemo's window on desktops as people have them: a window manager (openbox) and a panel
that takes a strip of the screen. The window opens whole and as large as fits, row 25 included;
--scale too large gives that fit with a message; Alt+Pause stops the program and the process sleeps;
Alt+Enter leaves the program's mouse cursor on its cell and full screen hides the host pointer;
Ctrl+Shift+F5 records a GIF of what the window shows.

usage: window_desktop.py GLYPHDEMO
Exit code 0 when every check holds, 1 when one fails, 77 when Xvfb, xdotool, xwd or openbox is
missing.
"""

import glob
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xharness  # noqa: E402
from window_e2e import (CURSOR_ALLOWANCE, YELLOW, cell_of_colour, cell_under, check,  # noqa: E402
                        geometry, headless_screenshots, letterbox, outcome, run_test)

PANEL = 30
WHOLE_SCALE_FILL = 0.8  # as the window decides between a whole scale and the largest fit


def expected_size(inside_w, inside_h, base=(720, 540)):
    """The first window inside the usable area less the frame: a whole scale filling 80 % of
    the largest 4:3 picture that fits, else that picture."""
    fits = min(inside_w // base[0], inside_h // base[1])
    if fits < 1:
        return base
    if inside_w * 3 >= inside_h * 4:
        largest = ((inside_h * 4 + 1) // 3, inside_h)
    else:
        largest = (inside_w, (inside_w * 3 + 2) // 4)
    if base[0] * base[1] * fits * fits >= WHOLE_SCALE_FILL * largest[0] * largest[1]:
        return base[0] * fits, base[1] * fits
    return largest


_interiors = {}


def interior(picture):
    """The picture's pixels whose 3x3 neighbourhood is all one colour: at any scale of 1 or more,
    the window pixel under such a pixel's centre takes nothing of another colour."""
    key = id(picture)
    if key not in _interiors:
        w, p = picture.width, picture.pixels
        _interiors[key] = [(x, y) for y in range(1, picture.height - 1)
                           for x in range(1, w - 1)
                           if p[y * w + x] == p[y * w + x - 1] == p[y * w + x + 1] ==
                           p[(y - 1) * w + x] == p[(y + 1) * w + x] ==
                           p[(y - 1) * w + x - 1] == p[(y + 1) * w + x + 1]]
    return _interiors[key]


def mismatches(shot, picture, bottom_row=16):
    """Interior pixels of `picture` the window does not show at their place, in all and in the
    bottom `bottom_row` lines (text row 25); and how many were looked at there."""
    left, top, dest_w, dest_h = letterbox(shot.width, shot.height)
    bad = bad_bottom = looked_bottom = 0
    for x, y in interior(picture):
        wx = left + int((x + 0.5) * dest_w / picture.width)
        wy = top + int((y + 0.5) * dest_h / picture.height)
        wrong = shot.pixels[wy * shot.width + wx] != picture.pixels[y * picture.width + x]
        bad += wrong
        if y >= picture.height - bottom_row:
            looked_bottom += 1
            bad_bottom += wrong
    return bad, bad_bottom, looked_bottom


def shows(demo, picture, timeout=20):
    """Waits until the window shows `picture` but for the blinking text cursor; returns the
    mismatching pixel count at the end."""
    last = [None]

    def matches():
        last[0] = mismatches(demo.capture(), picture)[0]
        return last[0] <= CURSOR_ALLOWANCE

    xharness.wait_for(matches, timeout=timeout, interval=0.1)
    return last[0]


def settled_geometry(demo, quiet=1.5, timeout=20):
    """The window's size once it has stopped changing for `quiet` seconds (the window manager's
    frame comes after the window shows, and the window fits itself to it)."""
    deadline = time.monotonic() + timeout
    last, since = geometry(demo), time.monotonic()
    while time.monotonic() < deadline:
        time.sleep(0.2)
        now = geometry(demo)
        if now != last:
            last, since = now, time.monotonic()
        elif time.monotonic() - since >= quiet:
            break
    return last


def root_capture(demo):
    data = subprocess.run(["xwd", "-silent", "-root"], env=demo.env, capture_output=True,
                          check=True, timeout=30).stdout
    return xharness.parse_xwd(data)


def crop(image, x, y, width, height):
    pixels = []
    for row in range(y, y + height):
        pixels.extend(image.pixels[row * image.width + x:row * image.width + x + width])
    return xharness.Image(width, height, pixels)


def test_fits_the_desktop(desktop, binary, folder, intro):
    width, height = desktop.xvfb_size
    demo = xharness.Demo(desktop, binary, cwd=folder)
    try:
        demo.find_window()
        size = settled_geometry(demo)
        x, y = desktop.connection.origin(demo.window)
        extents = desktop.connection.frame_extents(demo.window)
        check(extents is not None, "%dx%d: the window manager put no frame" % (width, height))
        left, right, top, bottom = extents or (0, 0, 0, 0)
        usable_h = height - PANEL
        name = "%dx%d desktop" % (width, height)
        check(x - left >= 0 and y - top >= 0 and x + size[0] + right <= width and
              y + size[1] + bottom <= usable_h,
              "%s: window %dx%d at %d,%d with frame %s leaves the usable area %dx%d" %
              (name, size[0], size[1], x, y, extents, width, usable_h))
        expect = expected_size(width - left - right, usable_h - top - bottom)
        check(size == expect, "%s: window is %dx%d, expected %dx%d" % ((name,) + size + expect))
        # What the screen shows there is the whole picture, the bottom row included.
        shot = crop(root_capture(demo), max(0, x), max(0, y), min(size[0], width - max(0, x)),
                    min(size[1], height - max(0, y)))
        check((shot.width, shot.height) == size, "%s: the window is cut off by the screen" % name)
        if (shot.width, shot.height) == size:
            bad, bad_bottom, looked = mismatches(shot, intro)
            check(bad <= CURSOR_ALLOWANCE, "%s: the screen shows %d pixels otherwise than the "
                  "headless screenshot" % (name, bad))
            check(looked > 0 and bad_bottom == 0, "%s: row 25 is not on the screen (%d of %d "
                  "pixels differ)" % (name, bad_bottom, looked))
        demo.focus()
        demo.key("ctrl+F9")
        code = demo.wait(20)
        check(code == 0, "%s: Ctrl+F9 gave exit code %d" % (name, code))
    finally:
        demo.kill()

    demo = xharness.Demo(desktop, binary, ["--scale", "16"], cwd=folder)
    try:
        demo.find_window()
        size = settled_geometry(demo)
        check(size == expect, "%s, --scale 16: window is %dx%d, expected the default fit "
              "%dx%d" % ((name,) + size + expect))
        demo.focus()
        demo.key("ctrl+F9")
        demo.wait(20)
        lines = [line for line in demo.err.splitlines() if "--scale" in line]
        check(len(lines) == 1 and "--scale 16" in lines[0],
              "%s: --scale 16 not reported once as not fitting: %r" % (name, demo.err))
    finally:
        demo.kill()


def test_pause(desktop, binary, folder, intro, explanation):
    demo = xharness.Demo(desktop, binary, cwd=folder)
    try:
        demo.find_window()
        settled_geometry(demo)
        shows(demo, intro)
        demo.focus()
        demo.key("alt+Pause")
        check(xharness.wait_for(lambda: "paused" in demo.title(), 10),
              "Alt+Pause: the title says %r" % demo.title())
        before = demo.capture()
        demo.key("Return")
        time.sleep(0.5)
        cpu0, t0 = demo.cpu_seconds(), time.monotonic()
        time.sleep(2)
        cpu = 100 * (demo.cpu_seconds() - cpu0) / (time.monotonic() - t0)
        check(demo.capture().same_as(before), "paused: the screen changed (a key or a blink)")
        check(cpu < 5, "paused: the process used %.1f %% of a core" % cpu)
        demo.key("alt+Pause")
        check(xharness.wait_for(lambda: demo.title() == "glyphdemo - vga", 10),
              "Alt+Pause again: the title says %r" % demo.title())
        time.sleep(0.5)
        check(mismatches(demo.capture(), intro)[0] <= CURSOR_ALLOWANCE,
              "resumed: the key typed while paused reached the program")
        demo.key("Return")
        bad = shows(demo, explanation)
        check(bad <= CURSOR_ALLOWANCE, "resumed: a key does not move the demo on (%d pixels "
              "differ)" % bad)
        demo.key("ctrl+F9")
        demo.wait(20)
    finally:
        demo.kill()


def test_fullscreen_keeps_the_cell_and_hides_the_pointer(desktop, binary, folder):
    demo = xharness.Demo(desktop, binary, cwd=folder)
    try:
        demo.find_window()
        size = settled_geometry(demo)
        demo.focus()
        demo.key("Return")
        demo.key("Return")  # the grid
        x, y = size[0] * 30 // 80, size[1] * 10 // 25  # a cell away from the centre
        demo.move(x, y)
        cell = cell_under(x, y, size)
        seen = cell_of_colour(demo, YELLOW, cell)
        check(seen == cell, "the grid: mouse cursor in cell %s, expected %s" % (seen, cell))
        check(not desktop.connection.pointer_visible(),
              "in a window: the host pointer shows over the picture")
        for step in ["full screen", "back in a window"]:
            demo.key("alt+Return")
            if step == "full screen":
                now = xharness.wait_for(lambda: geometry(demo) == desktop.xvfb_size, 20)
            else:
                now = xharness.wait_for(lambda: geometry(demo) != desktop.xvfb_size, 20)
            check(now, "Alt+Enter to %s: window is %dx%d" % ((step,) + geometry(demo)))
            time.sleep(0.5)
            shot = demo.capture()
            box = shot.find(YELLOW)
            seen = cell_under((box[0] + box[2]) // 2, (box[1] + box[3]) // 2,
                              (shot.width, shot.height)) if box else None
            check(seen == cell, "%s: the mouse cursor went from cell %s to %s" %
                  (step, cell, seen))
            check(not desktop.connection.pointer_visible(),
                  "%s: the host pointer shows" % step)
            if step == "full screen":
                demo.move(3, desktop.xvfb_size[1] // 2)  # over the bar left of the picture
                seen = cell_of_colour(demo, YELLOW, (12, 0))
                check(seen == (12, 0), "over the bar: mouse cursor in cell %s, not at the left "
                      "edge" % (seen,))
                check(not desktop.connection.pointer_visible(),
                      "full screen: the host pointer shows over the bar")
                demo.move(shot.width * 30 // 80 + 1, shot.height * 10 // 25 + 1)
                cell = cell_under(shot.width * 30 // 80 + 1, shot.height * 10 // 25 + 1,
                                  (shot.width, shot.height))
                cell_of_colour(demo, YELLOW, cell)
        demo.key("ctrl+F9")
        check(demo.wait(20) == 0, "Ctrl+F9 in the grid: exit code %s" % demo.process.returncode)
    finally:
        demo.kill()


def difference(a, b):
    if (a.width, a.height) != (b.width, b.height):
        return "%dx%d, not %dx%d" % (a.width, a.height, b.width, b.height)
    wrong = [i for i, (p, q) in enumerate(zip(a.pixels, b.pixels)) if p != q]
    return "%d pixels differ, from %d,%d to %d,%d" % (
        len(wrong), wrong[0] % a.width, wrong[0] // a.width, wrong[-1] % a.width,
        wrong[-1] // a.width) if wrong else "the same"


def driver_position(x, y, size):
    """The driver position the window gives the program for the pointer at window pixel
    (x, y): 8x8 driver pixels a text cell, through the letterbox."""
    left, top, dest_w, dest_h = letterbox(*size)
    return (min(639, max(0, int((x + 0.5 - left) * 640 // dest_w))),
            min(199, max(0, int((y + 0.5 - top) * 200 // dest_h))))


def grid_with_mouse_at(binary, folder, driver, name):
    """The headless runner's grid with the mouse at `driver`."""
    script = os.path.join(folder, name + ".script")
    with open(script, "w") as f:
        f.write("wait\nkey Enter\nwait\nkey Enter\nwait\nmouse %d %d\nwait\n"
                "screenshot %s.png\n" % (driver + (name,)))
    subprocess.run([binary, "--headless", "--script", script], cwd=folder, capture_output=True,
                   timeout=60)
    return xharness.read_png(os.path.join(folder, name + ".png"))


def test_recording_from_the_window(desktop, binary, folder):
    demo = xharness.Demo(desktop, binary, cwd=folder)
    try:
        demo.find_window()
        size = settled_geometry(demo)
        left = (size[0] * 20 // 80, size[1] * 8 // 25)
        right = (size[0] * 60 // 80, size[1] * 8 // 25)
        grid_left = grid_with_mouse_at(binary, folder, driver_position(*left, size), "left")
        grid_right = grid_with_mouse_at(binary, folder, driver_position(*right, size), "right")
        demo.focus()
        demo.key("Return")
        demo.key("Return")
        demo.move(*left)
        cell_of_colour(demo, YELLOW, cell_under(left[0], left[1], size))
        time.sleep(0.3)
        started = time.monotonic()
        demo.key("ctrl+shift+F5")
        check(xharness.wait_for(lambda: "recording" in demo.title(), 10),
              "Ctrl+Shift+F5: the title says %r" % demo.title())
        for column in range(21, 61, 4):
            demo.move(size[0] * column // 80, size[1] * 8 // 25)
            time.sleep(0.05)
        demo.move(*right)
        cell_of_colour(demo, YELLOW, cell_under(right[0], right[1], size))
        time.sleep(0.3)
        demo.key("ctrl+shift+F5")
        stopped = time.monotonic()
        check(xharness.wait_for(lambda: demo.title() == "glyphdemo - vga", 10),
              "Ctrl+Shift+F5 again: the title says %r" % demo.title())
        demo.key("ctrl+F9")
        demo.wait(20)
        named = [line.split("recorded ", 1)[1] for line in demo.err.splitlines()
                 if line.startswith("glyphdemo: recorded ")]
        files = glob.glob(os.path.join(folder, "glyphdemo-*.gif"))
        check(len(named) == 1 and files == named, "recording: stderr names %s, the folder "
              "holds %s" % (named, files))
        if not files:
            return
        frames = xharness.read_gif(files[0])
        check(len(frames) >= 3, "recording: only %d frames" % len(frames))
        first, last = frames[0][0], frames[-1][0]
        check(first.same_as(grid_left), "recording: the first frame is not the grid with the "
              "mouse on the left cell (%s)" % difference(first, grid_left))
        check(last.same_as(grid_right), "recording: the last frame is not the grid with the "
              "mouse on the right cell (%s)" % difference(last, grid_right))
        total = sum(delay for _, delay in frames) / 100
        check(abs(total - (stopped - started)) < 0.5, "recording: the frames last %.2f s, the "
              "recording %.2f s" % (total, stopped - started))
    finally:
        demo.kill()


def main():
    binary, code = xharness.binary_from_arguments(__doc__, ("openbox",))
    if binary is None:
        return code
    with tempfile.TemporaryDirectory(prefix="glyphdemo-desktop-") as folder:
        intro, explanation = headless_screenshots(binary, folder, "vga", ["Space"])
        for width, height in [(1920, 1080), (1280, 1024)]:
            desktop = xharness.Desktop(width, height, PANEL)
            desktop.xvfb_size = (width, height)
            try:
                tests = [lambda: test_fits_the_desktop(desktop, binary, folder, intro)]
                if width == 1920:
                    tests += [
                        lambda: test_pause(desktop, binary, folder, intro, explanation),
                        lambda: test_fullscreen_keeps_the_cell_and_hides_the_pointer(
                            desktop, binary, folder),
                        lambda: test_recording_from_the_window(desktop, binary, folder),
                    ]
                for test in tests:
                    run_test("%dx%d" % (width, height), test)
            finally:
                desktop.stop()
    return outcome()


if __name__ == "__main__":
    sys.exit(main())
