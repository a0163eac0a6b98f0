#!/usr/bin/env python3
"""glyphdemo's window as a desktop expects an application: one application with its desktop
entry (WM_CLASS, the program's icon on the window); captures where people look for them, two in
one second both kept, each PNG with the 4:3 shape; the recording keys, the title naming the one
that started it; no empty GIF under a real name when the process is ended abruptly; the window
inside the desktop for every --scale and adapter, and --scale kept in full screen; a resize past
the limits on SDL's renderer.

usage: window_conventions.py GLYPHDEMO
Exit code 0 when every check holds, 1 when one fails, 77 when Xvfb, xdotool, xwd, xprop or
openbox is missing.
"""

import glob
import os
import signal
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xharness  # noqa: E402
from window_desktop import PANEL, expected_size, settled_geometry  # noqa: E402
from window_e2e import check, geometry, outcome, run_test  # noqa: E402


def png_chunks(path):
    with open(path, "rb") as f:
        data = f.read()
    pos, chunks = 8, {}
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunks.setdefault(kind.decode(), data[pos + 8:pos + 8 + length])
        pos += 12 + length
    return chunks


def pixel_shape(path):
    """(across, down, unit) of the PNG's pHYs chunk, or None."""
    body = png_chunks(path).get("pHYs")
    return struct.unpack(">IIB", body) if body else None


def entries(folder, pattern="glyphdemo-*"):
    """The folder's files named by `pattern`, hidden ones too, by name."""
    return sorted(os.path.basename(p) for p in glob.glob(os.path.join(folder, pattern)) +
                  glob.glob(os.path.join(folder, "." + pattern)))


def quit_demo(demo):
    demo.focus()
    demo.key("ctrl+F9")
    return demo.wait(20)


def test_identity(desktop, binary, folder, icon_path):
    demo = xharness.Demo(desktop, binary, cwd=folder)
    try:
        demo.find_window()
        wm_class = subprocess.run(["xprop", "-id", str(demo.window), "WM_CLASS"], env=demo.env,
                                  capture_output=True, text=True, timeout=30).stdout.strip()
        check(wm_class == 'WM_CLASS(STRING) = "glyphdemo", "glyphdemo"',
              "the window's class: %r" % wm_class)
        # The icon the packages install, pixel for pixel (the window manager puts a default of
        # its own on a window that has none).
        values = desktop.connection.property_cardinals(demo.window, "_NET_WM_ICON")
        icon = xharness.read_png(icon_path)
        if check(len(values) >= 2, "the window has no _NET_WM_ICON"):
            width, height = values[0], values[1]
            shown = [v & 0xFFFFFF for v in values[2:2 + width * height]]
            check((width, height) == (icon.width, icon.height) and shown == icon.pixels,
                  "_NET_WM_ICON is a %dx%d picture, not the program's icon" % (width, height))
        quit_demo(demo)
    finally:
        demo.kill()


def test_captures(desktop, binary, folder):
    """Two Ctrl+F5 in one second, Shift+F5, each named in the title; from a desktop-like start
    into the pictures folder of the user dirs, made on the way."""
    home = os.path.join(folder, "home")
    config = os.path.join(home, "config")
    os.makedirs(config)
    with open(os.path.join(config, "user-dirs.dirs"), "w") as f:
        f.write('# written by a user-dirs tool\nXDG_PICTURES_DIR="$HOME/Bilder/Shots"\n')
    pictures = os.path.join(home, "Bilder", "Shots")
    demo = xharness.Demo(desktop, binary, cwd=home,
                         env={"HOME": home, "XDG_CONFIG_HOME": config})
    try:
        demo.find_window()
        size = settled_geometry(demo)
        demo.focus()
        # Within one second, mostly: a second tick between them gives two names anyway.
        demo.xdotool("key", "--clearmodifiers", "--delay", "50", "ctrl+F5", "ctrl+F5")
        check(xharness.wait_for(lambda: len(entries(pictures, "*.png")) == 2, 10),
              "two Ctrl+F5: the pictures folder holds %s" % entries(pictures))
        check(xharness.wait_for(lambda: " - saved glyphdemo-" in demo.title(), 5),
              "Ctrl+F5: the title says %r" % demo.title())
        demo.key("shift+F5")
        check(xharness.wait_for(lambda: len(entries(pictures, "*.png")) == 3, 10),
              "Shift+F5: the pictures folder holds %s" % entries(pictures))
        check(xharness.wait_for(lambda: demo.title() == "glyphdemo - vga", 10),
              "a few seconds after: the title still says %r" % demo.title())
        check(quit_demo(demo) == 0, "Ctrl+F9: exit code %s" % demo.process.returncode)
        names = entries(pictures)
        check(len(names) == 3 and not any(n.startswith(".") for n in names),
              "the pictures folder holds %s" % names)
        check(not entries(home, "*.png"), "a capture went into the working folder")
        said = [line.split("screenshot ", 1)[1] for line in demo.err.splitlines()
                if line.startswith("glyphdemo: screenshot ")]
        check(sorted(said) == [os.path.join(pictures, n) for n in names],
              "stderr names %s" % said)
        if len(names) != 3:
            return
        shots = [xharness.read_png(os.path.join(pictures, n)) for n in names]
        raw = [(shot, os.path.join(pictures, n)) for shot, n in zip(shots, names)
               if (shot.width, shot.height) == (720, 400)]
        shown = [(shot, os.path.join(pictures, n)) for shot, n in zip(shots, names)
                 if (shot.width, shot.height) != (720, 400)]
        check(len(raw) == 2 and raw[0][0].same_as(raw[1][0]),
              "Ctrl+F5 twice: not two pictures of the screen's 720x400 pixels")
        for _, path in raw:
            check(pixel_shape(path) == (27, 20, 0), "%s: pHYs %s, not 27:20 (720x400 at 4:3)" %
                  (path, pixel_shape(path)))
        if check(len(shown) == 1, "Shift+F5: no picture as shown"):
            picture, path = shown[0]
            check((picture.width, picture.height) == size,
                  "Shift+F5: %dx%d, the window shows %dx%d" % ((picture.width, picture.height) +
                                                               size))
            check(pixel_shape(path) in (None, (1, 1, 0)), "Shift+F5: pHYs %s" %
                  (pixel_shape(path),))
    finally:
        demo.kill()


def recording_files(folder):
    return entries(folder, "*.gif") + entries(folder, "*.gif.part")


def recording(desktop, binary, place, key):
    """A window recording into the capture folder `place` (made here) since `key`."""
    os.makedirs(place)
    demo = xharness.Demo(desktop, binary, ["--capture-dir", place], cwd=os.path.dirname(place))
    try:
        demo.find_window()
        settled_geometry(demo)
        demo.focus()
        demo.key(key)
    except Exception:
        demo.kill()
        raise
    return demo


def test_recording_keys(desktop, binary, folder):
    for key in ["ctrl+F7", "ctrl+shift+F5"]:
        name = "+".join(part.capitalize() if len(part) > 2 else part for part in key.split("+"))
        place = os.path.join(folder, key)
        demo = recording(desktop, binary, place, key)
        try:
            said = "glyphdemo - vga - recording (%s stops)" % name
            check(xharness.wait_for(lambda: demo.title() == said, 10),
                  "%s: the title says %r, not %r" % (key, demo.title(), said))
            # While it records, the folder holds only the hidden temporary.
            check([n.startswith(".") for n in recording_files(place)] == [True],
                  "%s, recording: the folder holds %s" % (key, recording_files(place)))
            demo.key("Return")
            time.sleep(0.5)
            demo.key(key)
            check(xharness.wait_for(lambda: " - saved glyphdemo-" in demo.title(), 10),
                  "%s again: the title says %r" % (key, demo.title()))
            quit_demo(demo)
            files = recording_files(place)
            check(len(files) == 1 and not files[0].startswith("."),
                  "%s: the folder holds %s" % (key, files))
            if len(files) == 1:
                frames = xharness.read_gif(os.path.join(place, files[0]))
                check(len(frames) >= 2, "%s: %d frames" % (key, len(frames)))
        finally:
            demo.kill()


def test_abrupt_ends_leave_no_empty_gif(desktop, binary, folder):
    for number, expect in [(signal.SIGHUP, 129), (signal.SIGKILL, -signal.SIGKILL)]:
        place = os.path.join(folder, "end-%d" % number)
        demo = recording(desktop, binary, place, "ctrl+F7")
        try:
            xharness.wait_for(lambda: "recording" in demo.title(), 10)
            demo.key("Return")
            time.sleep(0.5)
            demo.signal(number)
            code = demo.wait(20)
            check(code == expect, "signal %d: exit code %d, expected %d" % (number, code, expect))
            visible = [n for n in recording_files(place) if not n.startswith(".")]
            if number == signal.SIGKILL:
                check(not visible, "SIGKILL while recording left %s" % visible)
            elif check(len(visible) == 1, "SIGHUP while recording: the folder holds %s" %
                       recording_files(place)):
                frames = xharness.read_gif(os.path.join(place, visible[0]))
                check(len(frames) >= 2, "SIGHUP: the recording has %d frames" % len(frames))
                check(not [n for n in recording_files(place) if n.startswith(".")],
                      "SIGHUP: a temporary is left")
        finally:
            demo.kill()


def test_sizes(desktop, binary, folder):
    width, height = desktop.xvfb_size
    cases = [(["--scale", "3"], True), (["--scale", "16"], True), (["--adapter", "cga"], False),
             (["--adapter", "hercules"], False), (["--adapter", "mda"], False)]
    for args, reduced in cases:
        name = " ".join(args)
        demo = xharness.Demo(desktop, binary, args, cwd=folder)
        try:
            demo.find_window()
            size = settled_geometry(demo)
            x, y = desktop.connection.origin(demo.window)
            left, right, top, bottom = desktop.connection.frame_extents(demo.window) or (0,) * 4
            check(x - left >= 0 and y - top >= 0 and x + size[0] + right <= width and
                  y + size[1] + bottom <= height - PANEL,
                  "%s: window %dx%d at %d,%d with its frame leaves the desktop" %
                  ((name,) + size + (x, y)))
            if args[0] == "--scale":
                expect = expected_size(width - left - right, height - PANEL - top - bottom)
                check(size == expect, "%s: window %dx%d, expected the default fit %dx%d" %
                      ((name,) + size + expect))
            quit_demo(demo)
            lines = [line for line in demo.err.splitlines() if "--scale" in line]
            check(len(lines) == (1 if reduced else 0), "%s: stderr says %r" % (name, lines))
        finally:
            demo.kill()


def test_fullscreen_keeps_the_scale(desktop, binary, folder):
    demo = xharness.Demo(desktop, binary, ["--fullscreen", "--scale", "1"], cwd=folder)
    try:
        demo.find_window()
        check(xharness.wait_for(lambda: geometry(demo) == desktop.xvfb_size, 20),
              "--fullscreen: the window is %dx%d" % geometry(demo))
        time.sleep(1)
        shot = demo.capture()
        lit = [i for i, p in enumerate(shot.pixels) if p != 0]
        xs = [i % shot.width for i in lit]
        ys = [i // shot.width for i in lit]
        width, height = desktop.xvfb_size
        left, top = (width - 720) // 2, (height - 540) // 2
        check(lit and min(xs) >= left and max(xs) < left + 720 and min(ys) >= top and
              max(ys) < top + 540 and max(xs) - min(xs) > 360,
              "--fullscreen --scale 1: the picture is not 720x540 in the middle (lit from %s to "
              "%s)" % ((min(xs), min(ys)) if lit else None, (max(xs), max(ys)) if lit else None))
        quit_demo(demo)
    finally:
        demo.kill()


def test_resize_past_the_limit_on_the_renderer(desktop, binary, folder):
    demo = xharness.Demo(desktop, binary, cwd=folder,
                         env={"SDL_RENDER_DRIVER": "opengl", "GLYPHDEMO_TRACE": "1"})
    try:
        demo.find_window()
        settled_geometry(demo)
        demo.xdotool("windowsize", demo.window, 32767, 32767)
        time.sleep(2)
        alive = demo.process.poll() is None
        check(alive, "resized to 32767x32767: exit code %s" % demo.process.returncode)
        if alive:
            size = geometry(demo)
            check(size[0] <= 2 * desktop.xvfb_size[0] and size[1] <= 2 * desktop.xvfb_size[1],
                  "resized to 32767x32767: the window is %dx%d" % size)
            check(quit_demo(demo) == 0, "Ctrl+F9 after the resize: exit code %s" %
                  demo.process.returncode)
        else:
            demo.wait(5)
        check("drawing with the renderer opengl" in demo.err,
              "not drawn with SDL's OpenGL renderer: %r" % demo.err[:300])
    finally:
        demo.kill()


def main():
    binary, code = xharness.binary_from_arguments(__doc__, ("openbox", "xprop"))
    if binary is None:
        return code
    icon = os.path.join(os.path.dirname(binary), "packaging", "icons", "glyphdemo-64.png")
    with tempfile.TemporaryDirectory(prefix="glyphdemo-conventions-") as folder:
        desktop = xharness.Desktop(1920, 1080, PANEL)
        desktop.xvfb_size = (1920, 1080)
        try:
            for label, test in [
                ("identity", lambda: test_identity(desktop, binary, folder, icon)),
                ("captures", lambda: test_captures(desktop, binary, folder)),
                ("recording keys", lambda: test_recording_keys(desktop, binary, folder)),
                ("abrupt ends", lambda: test_abrupt_ends_leave_no_empty_gif(desktop, binary,
                                                                            folder)),
                ("sizes", lambda: test_sizes(desktop, binary, folder)),
                ("full screen scale", lambda: test_fullscreen_keeps_the_scale(desktop, binary,
                                                                              folder)),
                ("renderer resize", lambda: test_resize_past_the_limit_on_the_renderer(
                    desktop, binary, folder)),
            ]:
                run_test(label, test)
        finally:
            desktop.stop()
    return outcome()


if __name__ == "__main__":
    sys.exit(main())
