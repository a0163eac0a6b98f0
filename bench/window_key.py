#!/usr/bin/env python3
"""A key's way to the window's picture, measured from outside, two builds side by side:

    bench/window_key.py [--runs N] PROGRAM [BASELINE]

For each run, each build in turn (A B A B ...) starts on one Xvfb of 1600x1200 without a window
manager, shows the introduction and is given the focus; after a short rest, `xdotool key Return`
is started, and the screen's lines through the picture are read with GetImage until one differs:
the time from just before xdotool starts to that look is the key's latency, xdotool's own start
included (its bare run time, a key to the root window, is printed as the floor of this way of
sending a key). Median and 90th percentile over the runs. Needs Xvfb and xdotool.
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(SOURCE, "tests/frontend/window/xvfb"))
sys.path.insert(0, os.path.join(SOURCE, "bench"))
import xharness  # noqa: E402
from window_costs import DESKTOP, get_image, introduction_blue  # noqa: E402

PICTURE = (1440, 1080)  # the window both builds open on DESKTOP
# Lines of the picture that the introduction and the screen after it show differently.
LINES = (PICTURE[1] // 4, PICTURE[1] // 2, 3 * PICTURE[1] // 4)


def look(connection, left, top):
    return [get_image(connection, left, top + line, PICTURE[0], 1) for line in LINES]


def key_latency(xvfb, connection, binary):
    """Milliseconds from starting `xdotool key Return` to a changed picture, or None."""
    demo = xharness.Demo(xvfb, binary)
    try:
        left, top = (DESKTOP[0] - PICTURE[0]) // 2, (DESKTOP[1] - PICTURE[1]) // 2
        deadline = time.monotonic() + 20
        while not introduction_blue(get_image(connection, left + 2, top + 2, 4, 4)):
            if time.monotonic() > deadline:
                return None
            time.sleep(0.01)
        demo.find_window()
        demo.focus()
        time.sleep(0.5)  # the introduction waits; the cursor's blink is on the lines' left only
        before = look(connection, left, top)
        started = time.monotonic()
        sender = subprocess.Popen(["xdotool", "key", "Return"], env=demo.env)
        while time.monotonic() - started < 5:
            if look(connection, left, top) != before:
                latency = 1000 * (time.monotonic() - started)
                sender.wait()
                return latency
        sender.wait()
        return None
    finally:
        demo.kill()


def xdotool_floor(xvfb, runs):
    env = dict(os.environ, DISPLAY=xvfb.display)
    times = []
    for _ in range(runs):
        started = time.monotonic()
        subprocess.run(["xdotool", "key", "--window", "0", "shift"], env=env, check=False)
        times.append(1000 * (time.monotonic() - started))
    return statistics.median(times)


def p90(values):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(0.9 * len(ordered)))]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("program")
    parser.add_argument("baseline", nargs="?")
    args = parser.parse_args()
    builds = [os.path.abspath(b) for b in [args.program] + ([args.baseline] or [])
              if b is not None]
    xvfb = xharness.Xvfb(*DESKTOP)
    connection = xharness.X11Connection(xvfb.number)
    results = {b: [] for b in builds}
    try:
        for _ in range(args.runs):
            for build in builds:
                latency = key_latency(xvfb, connection, build)
                if latency is not None:
                    results[build].append(latency)
        floor = xdotool_floor(xvfb, args.runs)
    finally:
        connection.close()
        xvfb.stop()
    print("xdotool's own run (a key to the root window): median %.2f ms" % floor)
    print("%-10s %8s %8s %8s  %s" % ("", "runs", "median", "p90", "build"))
    for label, build in zip(["PROGRAM", "BASELINE"], builds):
        values = results[build]
        if values:
            print("%-10s %8d %8.2f %8.2f  %s" % (label, len(values), statistics.median(values),
                                                 p90(values), build))
        else:
            print("%-10s %8d %8s %8s  %s" % (label, 0, "-", "-", build))
    return 0


if __name__ == "__main__":
    sys.exit(main())
