#!/usr/bin/env python3
"""A key's way to the window's picture, measured from outside, two builds side by side:

    bench/window_key.py [--runs N] [--tools DIR] PROGRAM [BASELINE]

One X client, window_key_probe (built beside the benchmarks, in DIR: build/default/bench unless
told), stays connected for the whole run: it looks at seven lines through the picture, sends a
key through the X server's test extension, and looks again and again (a few tens of
microseconds a look, through shared memory) until the lines differ; the key's latency is the
time from just before the key to that look, both taken in that client. Nothing starts between a
key and its picture.

Each run starts each build in turn (A B A B ...) on one Xvfb of 1600x1200 without a window
manager; the window opens at 1440x1080. Once the introduction shows and has the focus, the
demo's walk is keyed through, the key that leaves each screen once it waits (Enter, Space, Esc,
Esc, Enter...: nine screens), each after a rest of 0.3-0.6 s that falls on every phase of the
cursor's blink. The floor is window_key_floor, an SDL window of the same size drawn through its
surface that repaints itself whole at each key: what the X server and SDL cost by themselves,
keyed as often. Medians and 90th percentiles over all keys, and over the introduction's Enter
alone. Needs Xvfb, xdotool (to find and focus the window) and the probe.
"""
import argparse
import os
import random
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
ORIGIN = ((DESKTOP[0] - PICTURE[0]) // 2, (DESKTOP[1] - PICTURE[1]) // 2)
LINES = [ORIGIN[1] + PICTURE[1] * i // 8 for i in range(1, 8)]
# The keys that leave the screens from the introduction to the note, as X names them.
WALK = ["Return", "space", "Escape", "Escape", "Return", "Return", "Return", "Return", "Return"]


class Probe:
    def __init__(self, tools, xvfb):
        self.process = subprocess.Popen(
            [os.path.join(tools, "window_key_probe"), str(ORIGIN[0]), str(PICTURE[0])] +
            [str(line) for line in LINES], env=dict(os.environ, DISPLAY=xvfb.display),
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        if self.process.stdout.readline().strip() != "ready":
            raise RuntimeError("window_key_probe did not start")

    def key(self, name):
        """Milliseconds from the key to a changed look, or None."""
        self.process.stdin.write(name + "\n")
        self.process.stdin.flush()
        answer = self.process.stdout.readline().strip()
        return float(answer) if answer not in ("none", "unknown", "") else None

    def close(self):
        self.process.stdin.close()
        self.process.wait()


def walk(xvfb, connection, probe, command, rng):
    """The latencies of the walk's keys in one window (None where nothing changed)."""
    demo = xharness.Demo(xvfb, command[0], command[1:])
    try:
        deadline = time.monotonic() + 20
        while not introduction_blue(get_image(connection, ORIGIN[0] + 2, ORIGIN[1] + 2, 4, 4)):
            if time.monotonic() > deadline:
                return []
            time.sleep(0.01)
        demo.find_window()
        demo.focus()
        latencies = []
        for name in WALK:
            time.sleep(rng.uniform(0.3, 0.6))
            latencies.append(probe.key(name))
        return latencies
    finally:
        demo.kill()


def p90(values):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(0.9 * len(ordered)))]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--tools", default=os.path.join(SOURCE, "build/default/bench"))
    parser.add_argument("program")
    parser.add_argument("baseline", nargs="?")
    args = parser.parse_args()
    floor = os.path.join(args.tools, "window_key_floor")
    builds = [("PROGRAM", [os.path.abspath(args.program)])]
    if args.baseline:
        builds.append(("BASELINE", [os.path.abspath(args.baseline)]))
    builds.append(("floor", [floor, str(PICTURE[0]), str(PICTURE[1])]))
    for tool in (floor, os.path.join(args.tools, "window_key_probe")):
        if not os.access(tool, os.X_OK):
            print("%s not found: build the benchmarks (cmake --build --preset default)" % tool)
            return 2
    rng = random.Random(27)
    xvfb = xharness.Xvfb(*DESKTOP)
    connection = xharness.X11Connection(xvfb.number)
    probe = Probe(args.tools, xvfb)
    results = {label: [] for label, _ in builds}
    try:
        for _ in range(args.runs):
            for label, command in builds:
                results[label].append(walk(xvfb, connection, probe, command, rng))
    finally:
        probe.close()
        connection.close()
        xvfb.stop()
    print("milliseconds from a key sent to the first changed look at the window")
    print("%-9s %6s %7s %8s %8s %9s %9s  %s" % ("", "keys", "missed", "median", "p90",
                                               "intro med", "intro p90", "build"))
    for label, command in builds:
        keys = [k for run in results[label] for k in run]
        found = [k for k in keys if k is not None]
        intro = [run[0] for run in results[label] if run and run[0] is not None]
        figures = ["%.2f" % f(v) if v else "-" for v, f in
                   ((found, statistics.median), (found, p90), (intro, statistics.median),
                    (intro, p90))]
        print("%-9s %6d %7d %8s %8s %9s %9s  %s" % (label, len(keys), len(keys) - len(found),
                                                    *figures, " ".join(command)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
