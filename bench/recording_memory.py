#!/usr/bin/env python3
"""A recording's memory: the peak resident memory of a headless run that records MOVES mouse
moves over the demo's grid, each waited for, two builds side by side:

    bench/recording_memory.py [--moves N] [--runs N] PROGRAM [BASELINE]

Prints for each build the median and largest peak resident memory over the runs, its wall time and the size of the GIF made; the runs take
turns, A B A B ... The script itself grows with the moves (two lines each), so the figure is the
recording's memory on top of the script's.
"""
import argparse
import os
import statistics
import subprocess
import tempfile
import time


def script(moves):
    lines = ["record r.gif", "wait", "key Enter", "wait", "key Enter", "wait"]
    for n in range(moves):
        lines += ["mouse %d %d" % (n * 8 % 640, n * 8 // 640 * 8 % 200), "wait"]
    return "\n".join(lines + ["stop"]) + "\n"


def run(program, folder):
    """Peak resident memory (MiB) and wall seconds of one run, and the size of its GIF. The peak
    comes from GNU time (Debian package `time`), so that this interpreter's own memory, which a
    forked child starts with, does not count."""
    report = os.path.join(folder, "time.out")
    start = time.monotonic()
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report, program, "--headless", "--script",
                    "moves.script"], cwd=folder, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    wall = time.monotonic() - start
    with open(report, encoding="ascii") as file:
        peak = int(file.read().split()[-1]) / 1024
    return peak, wall, os.path.getsize(os.path.join(folder, "r.gif"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--moves", type=int, default=100000)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("programs", nargs="+")
    options = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="glyphdemo-rec-") as folder:
        with open(os.path.join(folder, "moves.script"), "w", encoding="ascii") as file:
            file.write(script(options.moves))
        results = {program: [] for program in options.programs}
        for _ in range(options.runs):
            for program in options.programs:
                results[program].append(run(program, folder))
        print("a recording of %d moves, %d runs each" % (options.moves, options.runs))
        for program, runs in results.items():
            peaks = [peak for peak, _, _ in runs]
            print("%s: peak RSS median %.1f MiB, largest %.1f MiB; %.1f s; GIF %.1f MB" % (
                program, statistics.median(peaks), max(peaks),
                statistics.median(wall for _, wall, _ in runs), runs[-1][2] / 1e6))


if __name__ == "__main__":
    main()
