#!/usr/bin/env python3
"""Sessions people share, in glyphdemo's window on a virtual X server: a session driven with
xdotool (keys, moves, a drag over the grid, clicks in the gallery) recorded with Ctrl+F11 beside
a GIF replays headless to the window's own last screenshot; --start-at shows the headless
runner's screen there; Ctrl+Shift+F11 on the grid with the left button held shows what a fresh
headless run to the same point shows on the next adapter, and the title says the adapter.

usage: window_sharing.py GLYPHDEMO
Exit code 0 when every check holds, 1 when one fails, 77 when Xvfb, xdotool or xwd is missing.
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_e2e as e2e  # noqa: E402
import xharness  # noqa: E402

check = e2e.check
PAUSE = 0.3  # for the program to answer an input, so that the script holds its waits


def files(folder, ending):
    return sorted(f for f in os.listdir(folder) if f.endswith(ending))


def written(folder, ending, count):
    """The names of `count` files ending so, once each reads whole."""
    def ready():
        names = files(folder, ending)
        if len(names) < count:
            return None
        try:
            if ending == ".png":
                for name in names:
                    xharness.read_png(os.path.join(folder, name))
            return names
        except Exception:  # noqa: BLE001 - still being written
            return None
    return xharness.wait_for(ready, 20) or []


def replayed(binary, folder, script, adapter):
    """The headless screenshot at the end of `script` replayed on `adapter`, and its exit code."""
    with open(os.path.join(folder, script)) as f:
        text = f.read()
    check("--adapter " + adapter in text, "%s names no --adapter %s:\n%s" % (script, adapter, text))
    path = os.path.join(folder, "replay.script")
    with open(path, "w") as f:
        f.write(text + "screenshot replayed.png\n")
    run = subprocess.run([binary, "--headless", "--script", path, "--adapter", adapter],
                         cwd=folder, capture_output=True, text=True, timeout=60)
    check(run.returncode == 3, "replay: exit code %d: %s" % (run.returncode, run.stderr))
    return xharness.read_png(os.path.join(folder, "replayed.png")), text


def test_recorded_session_replays(xvfb, binary, folder):
    demo = xharness.Demo(xvfb, binary, cwd=folder)
    try:
        demo.find_window()
        demo.focus()
        demo.key("ctrl+shift+F5")  # a GIF: the script goes beside it
        demo.key("ctrl+F11")
        check(xharness.wait_for(lambda: "recording a script" in demo.title(), 10),
              "title while recording a script: %r" % demo.title())
        for key in ["Return", "space"]:
            demo.key(key)
            time.sleep(PAUSE)
        for x, y in [(300, 300), (1000, 700), (500, 800)]:
            demo.move(x, y)
            time.sleep(PAUSE)
        demo.button(True)
        time.sleep(PAUSE)
        demo.move(900, 400)
        time.sleep(PAUSE)
        demo.button(False)
        time.sleep(PAUSE)
        demo.key("Escape")
        time.sleep(PAUSE)
        demo.move(700, 600)
        for number in [1, 3, 1]:
            demo.button(True, number)
            time.sleep(PAUSE)
            demo.button(False, number)
            time.sleep(PAUSE)
        demo.key("ctrl+F5")
        shots = written(folder, ".png", 1)
        demo.key("ctrl+F11")
        demo.key("ctrl+shift+F5")
        scripts = written(folder, ".script", 1)
        # The GIF takes its name when its recording stops.
        gifs = xharness.wait_for(lambda: files(folder, ".gif"), 20) or []
        demo.close()
        e2e.ended(demo, "closing after the recording", 0)
        if not check(shots and scripts and gifs, "written: %s %s %s" % (shots, scripts, gifs)):
            return
        check(scripts[0][:-len(".script")] == gifs[0][:-len(".gif")],
              "the script %s is not beside the GIF %s" % (scripts[0], gifs[0]))
        check(scripts[0] in demo.err, "stderr does not name the script: %r" % demo.err)
        picture, text = replayed(binary, folder, scripts[0], "vga")
        for line in ["key Enter\nwait\nkey Space\nwait\n", "press left\n", "key Esc\n",
                     "click right\n"]:
            check(line in text, "the script lacks %r:\n%s" % (line, text))
        check(picture.same_as(xharness.read_png(os.path.join(folder, shots[0]))),
              "the replayed script ends on another screen than the window's")
    finally:
        demo.kill()


def test_start_at(xvfb, binary, folder):
    for adapter in ["vga", "ega"]:
        for screen in ["grid", "medieval", "note"]:
            name = "%s-%s" % (adapter, screen)
            picture, = e2e.headless_screenshots(binary, folder, name, [],
                                                ["--adapter", adapter, "--start-at", screen])
            # The pointer off the window (which --scale 2 keeps off the desktop's corner): the
            # mouse stays where the program put it.
            subprocess.run(["xdotool", "mousemove", "0", "0"], env=dict(os.environ,
                           DISPLAY=xvfb.display), check=False, timeout=30)
            demo = xharness.Demo(xvfb, binary, ["--adapter", adapter, "--start-at", screen,
                                                "--scale", "2"], cwd=folder)
            try:
                demo.find_window()
                bad = e2e.shows(demo, picture, scale=2)
                check(bad <= e2e.CURSOR_ALLOWANCE, "%s: %d pixels differ" % (name, bad))
                check(demo.title() == "glyphdemo - " + adapter, "%s: title %r" % (name, demo.title()))
                demo.close()
                e2e.ended(demo, name, 0)
            finally:
                demo.kill()


def test_live_switch_with_the_button_held(xvfb, binary, folder):
    demo = xharness.Demo(xvfb, binary, ["--start-at", "grid"], cwd=folder)
    try:
        demo.find_window()
        demo.focus()
        demo.key("ctrl+F11")
        demo.move(1000, 700)
        time.sleep(PAUSE)
        demo.button(True)
        time.sleep(PAUSE)
        # Not --clearmodifiers, which would let the button go for the key.
        demo.xdotool("key", "ctrl+shift+F11")
        check(xharness.wait_for(lambda: demo.title().startswith("glyphdemo - ega"), 10),
              "title after the switch: %r" % demo.title())
        time.sleep(PAUSE)
        demo.xdotool("key", "ctrl+F5")
        shots = written(folder, ".png", 1)
        demo.xdotool("key", "ctrl+F11")
        scripts = written(folder, ".script", 1)
        demo.button(False)
        demo.close()
        e2e.ended(demo, "closing after the switch", 0)
        if not check(shots and scripts, "written: %s %s" % (shots, scripts)):
            return
        picture, text = replayed(binary, folder, scripts[0], "ega")
        check(text.rstrip().endswith("press left\nwait"), "the button is not held:\n" + text)
        check(picture.same_as(xharness.read_png(os.path.join(folder, shots[0]))),
              "after the switch the window does not show the fresh run's screen")
    finally:
        demo.kill()


def main():
    return e2e.main_over_xvfb(__doc__, [test_recorded_session_replays, test_start_at,
                                        test_live_switch_with_the_button_held])


if __name__ == "__main__":
    sys.exit(main())
