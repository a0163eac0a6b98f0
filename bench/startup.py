#!/usr/bin/env python3
"""Start-up and memory of whole glyphdemo processes, timed from outside, two builds side by side.

    bench/startup.py [--runs N] [--walk SCRIPT] PROGRAM [BASELINE]

For each case (--version, headless to the introduction waiting, the whole sample walk headless)
it runs PROGRAM and BASELINE in turn, A B A B ..., and prints the median wall time of each, the
ratio, and the peak resident memory. Wall time is taken around each run here; peak memory comes
from GNU time (Debian package `time`), whose own small footprint is the floor of what it can see,
so that this script's interpreter does not count. An empty C program (/bin/true) is timed too, as
the floor of starting a process on this machine. --walk names the walk's script (default
frontend/sample.script), for a baseline that reads an older script language.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def cases(work, walk_script):
    intro = os.path.join(work, "intro.script")
    with open(intro, "w", encoding="ascii") as file:
        file.write("wait\n")
    walk = os.path.join(work, "sample.script")
    with open(walk_script, encoding="ascii") as source:
        text = source.read()
    with open(walk, "w", encoding="ascii") as file:
        file.write(text.replace("out/", os.path.join(work, "out") + "/"))
    os.makedirs(os.path.join(work, "out"), exist_ok=True)
    return [("--version", ["--version"]),
            ("headless to the introduction", ["--headless", "--script", intro]),
            ("headless walk of the whole demo", ["--headless", "--script", walk])]


def wall(command):
    start = time.perf_counter()
    subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False)
    return time.perf_counter() - start


def peak_kib(command, work):
    report = os.path.join(work, "time.out")
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report, *command],
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False)
    with open(report, encoding="ascii") as file:
        return int(file.read().split()[-1])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=40)
    parser.add_argument("--walk", default=os.path.join(SOURCE, "frontend/sample.script"))
    parser.add_argument("program")
    parser.add_argument("baseline", nargs="?")
    options = parser.parse_args()
    if not os.access("/usr/bin/time", os.X_OK):
        sys.exit("startup.py: needs GNU time (apt-get install time)")
    programs = [os.path.abspath(options.program)]
    if options.baseline:
        programs.append(os.path.abspath(options.baseline))
    work = tempfile.mkdtemp(prefix="glyphdemo-bench-")
    try:
        floor = statistics.median(wall(["/bin/true"]) for _ in range(options.runs))
        print(f"empty process (/bin/true): {floor * 1000:.2f} ms, "
              f"peak floor {peak_kib(['/bin/true'], work) / 1024:.1f} MiB")
        header = "case".ljust(34) + "".join(
            f"{'A' if i == 0 else 'B'} ms".rjust(10) + f"{'A' if i == 0 else 'B'} MiB".rjust(10)
            for i in range(len(programs)))
        print(header + ("   A/B" if len(programs) == 2 else ""))
        for name, args in cases(work, options.walk):
            times = [[] for _ in programs]
            for _ in range(options.runs):
                for i, program in enumerate(programs):
                    times[i].append(wall([program, *args]))
            line = name.ljust(34)
            medians = []
            for i, program in enumerate(programs):
                medians.append(statistics.median(times[i]))
                peak = max(peak_kib([program, *args], work) for _ in range(3))
                line += f"{medians[i] * 1000:10.2f}{peak / 1024:10.1f}"
            if len(programs) == 2:
                line += f"{medians[0] / medians[1]:6.2f}"
            print(line)
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
