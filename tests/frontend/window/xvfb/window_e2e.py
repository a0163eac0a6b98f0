#!/usr/bin/env python3
"""glyphdemo's window end to end, on a virtual X server, as a person would use it: the picture it
shows (compared pixel by pixel with the headless runner's screenshot of the same screen), its
size, keys that move the demo on, the mouse cursor following the pointer, the ways out and their
exit codes.

usage: window_e2e.py GLYPHDEMO
Exit code 0 when every check holds, 1 when one fails, 77 when Xvfb, xdotool or xwd is missing.
"""

import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import traceback
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xharness  # noqa: E402

YELLOW, RED, WHITE = 0xFFFF55, 0xAA0000, 0xFFFFFF

failures = []


def run_test(label, call):
    """Runs one test function; a harness failure (an exception) fails it, with its story."""
    print("--", label, flush=True)
    try:
        call()
    except Exception:
        failures.append(label + ": " + traceback.format_exc())
        print(traceback.format_exc(), flush=True)


def outcome():
    """The exit code of the whole run, after a line that sums it up."""
    print("%d failure(s)" % len(failures) if failures else "all checks hold")
    return 1 if failures else 0


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message, flush=True)
    return condition


def ended(demo, what, expect, timeout=20):
    """Waits for the process to end; checks its exit code and that it leaked nothing of its own."""
    code = demo.wait(timeout)
    check(code == expect, "%s: exit code %d, expected %d" % (what, code, expect))
    leaks = demo.own_leaks()
    check(not leaks, "%s: leaks in glyphdemo's code:\n%s" % (what, "\n".join(leaks)))
    return code


def headless_screenshots(binary, folder, name, keys, extra=()):
    """Screenshots of the screens after 0, 1, ... len(keys) keys, from the headless runner."""
    lines = ["wait", "screenshot %s-0.png" % name]
    for i, key in enumerate(keys, 1):
        lines += ["key " + key, "wait", "screenshot %s-%d.png" % (name, i)]
    script = os.path.join(folder, name + ".script")
    with open(script, "w") as f:
        f.write("\n".join(lines) + "\n")
    subprocess.run([binary, "--headless", "--script", script] + list(extra), cwd=folder,
                   check=False, capture_output=True, timeout=60)
    return [xharness.read_png(os.path.join(folder, "%s-%d.png" % (name, i)))
            for i in range(len(keys) + 1)]


def letterbox(width, height, shape_w=4, shape_h=3):
    """Where the picture lies in a window: the largest rectangle of its shape, centred."""
    if width * shape_h >= height * shape_w:
        dest_h = height
        dest_w = (height * shape_w + shape_h // 2) // shape_h
    else:
        dest_w = width
        dest_h = (width * shape_h + shape_w // 2) // shape_w
    return (width - dest_w) // 2, (height - dest_h) // 2, dest_w, dest_h


def picture_mismatches(shot, picture, square=False, scale=None):
    """Pixels of `picture` that the window does not show at their place: each picture pixel is
    looked up at the window pixel under its centre, which at a scale of 2 or more lies wholly
    inside it, so its colour must be exact. With `scale` (--scale N) the 4:3 picture is N
    picture widths wide, centred; else as large as fits."""
    width = shot.width
    shape = (picture.width, picture.height) if square else (4, 3)
    if scale is None:
        left, top, dest_w, dest_h = letterbox(shot.width, shot.height, *shape)
    else:
        dest_w = scale * picture.width
        dest_h = dest_w * shape[1] // shape[0]
        left, top = (shot.width - dest_w) // 2, (shot.height - dest_h) // 2
    bad = 0
    for y in range(picture.height):
        wy = top + int((y + 0.5) * dest_h / picture.height)
        row = wy * width
        for x in range(picture.width):
            wx = left + int((x + 0.5) * dest_w / picture.width)
            if shot.pixels[row + wx] != picture.pixels[y * picture.width + x]:
                bad += 1
    return bad


# The text cursor blinks in the window and is lit in the headless screenshot: one cell may differ.
CURSOR_ALLOWANCE = 9 * 16


def shows(demo, picture, square=False, scale=None):
    """Waits until the window shows `picture`; returns the mismatching pixel count at the end."""
    last = [None]

    def matches():
        last[0] = picture_mismatches(demo.capture(), picture, square, scale)
        return last[0] <= CURSOR_ALLOWANCE

    xharness.wait_for(matches, timeout=20, interval=0.1)
    return last[0]


def geometry(demo):
    shot = demo.capture()
    return shot.width, shot.height


def cell_under(x, y, size):
    """The 80x25 text cell (0-based row, column) under window pixel (x, y) of a window of `size`:
    through the letterbox; a pixel over a bar stands for the nearest edge of the picture."""
    left, top, dest_w, dest_h = letterbox(*size)
    row = int((y + 0.5 - top) * 25 / dest_h) if y + 0.5 >= top else 0
    col = int((x + 0.5 - left) * 80 / dest_w) if x + 0.5 >= left else 0
    return min(max(row, 0), 24), min(max(col, 0), 79)


def cell_of_colour(demo, colour, expect, timeout=20):
    """Waits until the pixels of `colour` sit in text cell `expect` (0-based row, column);
    returns the cell they were last seen in."""
    seen = [None]

    def found():
        shot = demo.capture()
        box = shot.find(colour)
        if box is None:
            seen[0] = None
            return False
        seen[0] = cell_under((box[0] + box[2]) // 2, (box[1] + box[3]) // 2,
                             (shot.width, shot.height))
        return seen[0] == expect

    xharness.wait_for(found, timeout=timeout, interval=0.1)
    return seen[0]


def test_introduction_keys_mouse_and_close(xvfb, binary, folder):
    intro, mouse_screen = headless_screenshots(binary, folder, "vga", ["Space"])
    demo = xharness.Demo(xvfb, binary, cwd=folder)
    try:
        demo.find_window()
        # 720x400 at 4:3 is 720x540; on a 1600x1200 desktop the largest whole scale is 2.
        check(geometry(demo) == (1440, 1080), "window is %dx%d, not 1440x1080" % geometry(demo))
        bad = shows(demo, intro)
        check(bad <= CURSOR_ALLOWANCE,
              "introduction: %d pixels differ from the headless screenshot" % bad)
        check(demo.title() == "glyphdemo - vga", "title is %r" % demo.title())

        demo.focus()
        demo.move(700, 500)
        demo.key("space")
        bad = shows(demo, mouse_screen)
        check(bad <= CURSOR_ALLOWANCE, "after a key: %d pixels differ from the mouse section's "
              "first screen" % bad)

        demo.key("Return")  # on to the grid; the mouse cursor is a yellow arrow
        for x, y in [(1000, 300), (200, 200), (300, 900), (1300, 1000), (0, 0), (1439, 1079),
                     (719, 539)]:
            demo.move(x, y)
            expect = cell_under(x, y, (1440, 1080))
            seen = cell_of_colour(demo, YELLOW, expect)
            check(seen == expect, "pointer at %d,%d: mouse cursor in cell %s, expected %s" %
                  ((x, y, seen, expect)))
        demo.move(1000, 300)
        cell_of_colour(demo, YELLOW, (7 - 1, 56 - 1))
        demo.button(True)  # held: white on red
        seen = cell_of_colour(demo, RED, (6, 55))
        check(seen == (6, 55), "button held: red cursor in cell %s, expected (6, 55)" % (seen,))
        demo.button(False)
        # The demo keeps the red cursor until the mouse enters another cell.
        demo.move(1100, 300)
        seen = cell_of_colour(demo, YELLOW, (6, 61))
        check(seen == (6, 61), "button released, mouse moved on: yellow cursor in cell %s, "
              "expected (6, 61)" % (seen,))

        # A window of another shape: the picture keeps 4:3 between black bars, and the mouse
        # still follows the pointer, over the bars to the nearest edge.
        demo.xdotool("windowmove", demo.window, 0, 0)
        demo.xdotool("windowsize", demo.window, 1600, 1150)
        resized = xharness.wait_for(lambda: geometry(demo) == (1600, 1150), 20)
        check(resized, "resizing: window is %dx%d, not 1600x1150" % geometry(demo))
        left, top, dest_w, dest_h = letterbox(1600, 1150)  # 1533x1150 at x 33
        for x, y in [(left, 0), (left + dest_w - 1, 1149), (800, 575), (5, 575), (1595, 20)]:
            demo.move(x, y)
            expect = cell_under(x, y, (1600, 1150))
            seen = cell_of_colour(demo, YELLOW, expect)
            check(seen == expect, "letterboxed, pointer at %d,%d: mouse cursor in cell %s, "
                  "expected %s" % (x, y, seen, expect))
        shot = demo.capture()
        bars = [shot.at(x, y) for y in range(0, 1150, 7) for x in
                list(range(0, left)) + list(range(left + dest_w, 1600))]
        check(set(bars) == {0}, "the bars beside the picture are not black: %s" %
              sorted(set(bars))[:5])
        check(shot.at(left, 575) == 0x0000AA and shot.at(left + dest_w - 1, 575) == 0x0000AA,
              "the picture's blue does not reach the bars")

        demo.close()
        ended(demo, "closing the window while the demo runs", 0)
    finally:
        demo.kill()


def test_scales_and_adapters(xvfb, binary, folder):
    ega, = headless_screenshots(binary, folder, "ega", [], ["--adapter", "ega"])
    vga, = headless_screenshots(binary, folder, "vga0", [])
    # SDL_RENDER_DRIVER picks SDL's renderer, the way the window draws on a graphics processor.
    cases = [
        ([], {}, (1440, 1080), vga, False),
        (["--scale", "1"], {}, (720, 540), None, False),
        (["--scale", "2", "--square-pixels"], {}, (1440, 800), vga, True),
        (["--square-pixels"], {}, (1440, 800), vga, True),  # 3 x 400 would not fit in 1200
        # 640x480 at scale 2 fills only 64 % of the desktop: the largest 4:3 picture instead.
        (["--adapter", "ega"], {}, (1600, 1200), ega, False),
        ([], {"SDL_RENDER_DRIVER": "software"}, (1440, 1080), vga, False),
        ([], {"SDL_RENDER_DRIVER": "opengl"}, (1440, 1080), vga, False),
        (["--square-pixels"], {"SDL_RENDER_DRIVER": "opengl"}, (1440, 800), vga, True),
    ]
    for args, env, size, picture, square in cases:
        name = " ".join(args + ["%s=%s" % item for item in env.items()])
        demo = xharness.Demo(xvfb, binary, args, cwd=folder, env=env)
        try:
            demo.find_window()
            check(geometry(demo) == size, "%s: window is %dx%d, expected %dx%d" %
                  ((name,) + geometry(demo) + size))
            if picture is not None:
                bad = shows(demo, picture, square)
                check(bad <= CURSOR_ALLOWANCE, "%s: %d pixels differ from the headless "
                      "screenshot" % (name, bad))
            demo.close()
            ended(demo, name + ": closing", 0)
        finally:
            demo.kill()


def test_signals(xvfb, binary, folder):
    for number, code in [(signal.SIGINT, 130), (signal.SIGTERM, 143)]:
        demo = xharness.Demo(xvfb, binary, cwd=folder)
        try:
            demo.find_window()
            demo.signal(number)
            ended(demo, "signal %d" % number, code)
        finally:
            demo.kill()


def test_end_of_program(xvfb, binary, folder):
    """Without a mouse the demo is seven key waits long; then the final screen stays, the title
    says so, and a key ends the process with the program's exit code."""
    keys = ["Space"] * 7
    screens = headless_screenshots(binary, folder, "nomouse", keys, ["--no-mouse"])
    demo = xharness.Demo(xvfb, binary, ["--no-mouse"], cwd=folder)
    try:
        demo.find_window()
        demo.focus()
        for i, screen in enumerate(screens[:-1]):
            bad = shows(demo, screen)
            if not check(bad <= CURSOR_ALLOWANCE, "--no-mouse screen %d: %d pixels differ" %
                         (i, bad)):
                return
            demo.key("space")
        bad = shows(demo, screens[-1])
        check(bad <= CURSOR_ALLOWANCE, "final screen: %d pixels differ" % bad)
        title = xharness.wait_for(lambda: "finished" in demo.title() and demo.title(), 20)
        check(bool(title), "title after the end: %r" % demo.title())
        check(demo.process.poll() is None, "the process ended before a key")
        # Ctrl+F5 still writes a screenshot, the same as the headless one.
        demo.key("ctrl+F5")
        def written():
            names = [f for f in os.listdir(folder) if f.startswith("glyphdemo-")]
            try:  # once it reads whole
                return names and (names, xharness.read_png(os.path.join(folder, names[0])))
            except (ValueError, zlib.error, struct.error, TypeError):
                return None

        shot = xharness.wait_for(written, 20)
        if check(bool(shot), "Ctrl+F5 wrote no screenshot"):
            check(shot[1].same_as(screens[-1]), "Ctrl+F5's screenshot differs from the "
                  "headless one")
            shot = shot[0]
        demo.key("space")
        ended(demo, "a key after the end", 0)
        check("screenshot" in demo.err and shot and shot[0] in demo.err,
              "stderr does not name the screenshot: %r" % demo.err)
    finally:
        demo.kill()


def test_fullscreen_under_a_window_manager(binary, folder):
    """Full screen needs a window manager to grant it; so does a close from the title bar."""
    if shutil.which("openbox") is None:
        print("skipped: openbox is not installed (no window manager for the full-screen checks)")
        return
    vga, = headless_screenshots(binary, folder, "vga", [])
    xvfb = xharness.Xvfb(1600, 1200)
    manager = subprocess.Popen(["openbox"], env=dict(os.environ, DISPLAY=xvfb.display),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(0.5)
        demo = xharness.Demo(xvfb, binary, ["--fullscreen"], cwd=folder)
        try:
            demo.find_window()
            full = xharness.wait_for(lambda: geometry(demo) == (1600, 1200), 20)
            check(full, "--fullscreen: window is %dx%d, not the whole 1600x1200 desktop" %
                  geometry(demo))
            bad = shows(demo, vga)
            check(bad <= CURSOR_ALLOWANCE, "full screen: %d pixels differ" % bad)
            demo.focus()
            demo.key("alt+Return")
            back = xharness.wait_for(lambda: geometry(demo) == (1440, 1080), 20)
            check(back, "Alt+Enter from full screen: window is %dx%d, not 1440x1080" %
                  geometry(demo))
            bad = shows(demo, vga)
            check(bad <= CURSOR_ALLOWANCE, "back in a window: %d pixels differ" % bad)
            demo.key("alt+Return")
            again = xharness.wait_for(lambda: geometry(demo) == (1600, 1200), 20)
            check(again, "Alt+Enter again: window is %dx%d" % geometry(demo))
            check(demo.process.poll() is None, "Alt+Enter reached the program")
            demo.key("alt+F4")  # the window manager's close
            ended(demo, "closed by the window manager", 0)
        finally:
            demo.kill()
    finally:
        manager.terminate()
        manager.wait(10)
        xvfb.stop()


def main_over_xvfb(usage, tests, alone=()):
    """Runs each test with a folder of its own on one virtual X server (called xvfb, binary,
    folder); those in `alone` start their own servers (called binary, folder)."""
    binary, code = xharness.binary_from_arguments(usage)
    if binary is None:
        return code
    xvfb = xharness.Xvfb(1600, 1200)
    try:
        for test in tests:
            with tempfile.TemporaryDirectory(prefix="glyphdemo-xvfb-") as folder:
                if test in alone:
                    run_test(test.__name__, lambda: test(binary, folder))
                else:
                    run_test(test.__name__, lambda: test(xvfb, binary, folder))
    finally:
        xvfb.stop()
    return outcome()


def main():
    return main_over_xvfb(__doc__, [test_introduction_keys_mouse_and_close,
                                    test_scales_and_adapters, test_signals, test_end_of_program,
                                    test_fullscreen_under_a_window_manager],
                          alone=[test_fullscreen_under_a_window_manager])


if __name__ == "__main__":
    sys.exit(main())
