#!/usr/bin/env python3
"""What the window costs on a machine without a graphics processor (a virtual X server), two
builds side by side:

    bench/window_costs.py [--runs N] [--with=OPTION]... PROGRAM [BASELINE]

--with gives PROGRAM a command-line option (BASELINE runs without it): the same build twice,
once with --with=--crt, shows what an option costs.

For each build, run in turn (A B A B ...) on a fresh Xvfb of 1600x1200 without a window manager (both builds open a 1440x1080 window there):
  - start to the first picture: from just before the process starts to the first moment the
    screen shows the introduction's blue (the screen's centre read with GetImage, well under a
    millisecond a look);
  - peak resident memory (VmHWM) and the most threads seen, over the first 3 s;
  - idle: CPU time while the introduction waits for 10 s, as a percentage of one core (the text
    cursor blinks meanwhile), from the scheduler's nanoseconds where the kernel keeps them;
  - the mouse over the grid: CPU time (the same way) while the pointer moves 120 times a second
    for 10 s, in steps of one text cell across the grid (WarpPointer, as a hand on the mouse
    would).
Medians over the runs. Needs Xvfb and xdotool.
"""
import argparse
import os
import statistics
import struct
import subprocess
import sys
import time

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(SOURCE, "tests/frontend/window/xvfb"))
import xharness  # noqa: E402

DESKTOP = (1600, 1200)  # both builds open 1440x1080 here


def get_image(connection, x, y, width, height):
    """Root pixels as (r, g, b) tuples, ZPixmap at 32 bits a pixel."""
    connection.sock.sendall(struct.pack("<BBHIhhHHI", 73, 2, 5, connection.root, x, y, width,
                                        height, 0xFFFFFFFF))
    reply = connection._reply()
    data = reply[32:32 + 4 * width * height]
    return [(data[i + 2], data[i + 1], data[i]) for i in range(0, len(data), 4)]


def introduction_blue(pixels):
    """Blue among the pixels, or near it where an option such as --crt shades the picture."""
    return any(b > 0x60 and r < 0x30 and g < 0x30 for r, g, b in pixels)


def warp(connection, x, y):
    connection.sock.sendall(struct.pack("<BxHIIhhHHhh", 41, 6, 0, connection.root, 0, 0, 0, 0,
                                        x, y))


def sync(connection):
    connection.sock.sendall(struct.pack("<BxH", 43, 1))  # GetInputFocus: the server caught up
    connection._reply()


def status(pid, field):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def cpu_seconds(demo):
    """CPU time the process has used so far: to the nanosecond from the scheduler where it keeps
    that (the clock ticks of /proc/PID/stat would put a 0.1 % step on 10 s), else in ticks."""
    try:
        with open("/proc/%d/schedstat" % demo.process.pid) as f:
            return int(f.read().split()[0]) / 1e9
    except (OSError, ValueError, IndexError):
        return demo.cpu_seconds()


def measure(binary, seconds, options=()):
    xvfb = xharness.Xvfb(*DESKTOP)
    connection = xharness.X11Connection(xvfb.number)
    started = time.monotonic()
    demo = xharness.Demo(xvfb, binary, options)
    result = {}
    try:
        # The picture's top-left corner, blue on the introduction.
        x, y = (DESKTOP[0] - 1440) // 2 + 2, (DESKTOP[1] - 1080) // 2 + 2
        deadline = started + 20
        while time.monotonic() < deadline:
            if introduction_blue(get_image(connection, x, y, 4, 4)):
                result["first picture ms"] = 1000 * (time.monotonic() - started)
                break
        threads, until = 0, time.monotonic() + 3
        while time.monotonic() < until:
            threads = max(threads, status(demo.process.pid, "Threads"))
            time.sleep(0.05)
        result["threads"] = threads
        result["peak RSS MiB"] = status(demo.process.pid, "VmHWM") / 1024
        cpu0, t0 = cpu_seconds(demo), time.monotonic()
        time.sleep(seconds)
        result["idle %"] = 100 * (cpu_seconds(demo) - cpu0) / (time.monotonic() - t0)

        demo.find_window()
        demo.focus()
        demo.key("Return")
        demo.key("Return")
        time.sleep(1.0)  # the grid is up
        shot = demo.capture()
        x0, y0 = connection.origin(demo.window)
        cell_w, cell_h = shot.width / 80, shot.height / 25
        cpu0, t0 = cpu_seconds(demo), time.monotonic()
        moves, step = 0, 1 / 120
        while time.monotonic() - t0 < seconds:
            column = 10 + moves % 60
            row = 6 + (moves // 60) % 14
            warp(connection, int(x0 + (column + 0.5) * cell_w), int(y0 + (row + 0.5) * cell_h))
            sync(connection)
            moves += 1
            next_at = t0 + moves * step
            time.sleep(max(0, next_at - time.monotonic()))
        elapsed = time.monotonic() - t0
        result["grid mouse %"] = 100 * (cpu_seconds(demo) - cpu0) / elapsed
        result["moves/s"] = moves / elapsed
        demo.key("ctrl+F9")
    finally:
        demo.kill()
        connection.close()
        xvfb.stop()
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--with", dest="options", action="append", default=[])
    parser.add_argument("program")
    parser.add_argument("baseline", nargs="?")
    args = parser.parse_args()
    builds = [(args.program, args.options)] + ([(args.baseline, [])] if args.baseline else [])
    results = {i: [] for i in range(len(builds))}
    for _ in range(args.runs):
        for i, (build, options) in enumerate(builds):
            results[i].append(measure(os.path.abspath(build), args.seconds, options))
    keys = ["first picture ms", "peak RSS MiB", "threads", "idle %", "grid mouse %", "moves/s"]
    for label, (build, options) in zip(["PROGRAM", "BASELINE"], builds):
        print("%s: %s" % (label, " ".join([build] + options)))
    print("%-18s" % "" + "".join("%12s" % label for label in ["PROGRAM", "BASELINE"][:len(builds)]))
    for key in keys:
        row = "%-18s" % key
        for i in range(len(builds)):
            values = [r[key] for r in results[i] if key in r]
            row += "%12s" % ("%.2f" % statistics.median(values) if values else "-")
        print(row)
    return 0


if __name__ == "__main__":
    sys.exit(main())
