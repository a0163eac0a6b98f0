#!/usr/bin/env python3
"""Start-up and memory of whole glyphdemo processes, timed from outside, two builds side by side.

    bench/startup.py [--runs N] [--walk SCRIPT] PROGRAM [BASELINE]

For each case (--version, headless to the introduction waiting, the whole sample walk headless,
the same walk without its screenshots, to show what they cost, and 10,000 mouse moves each waited
for on the mouse grid, against the way to the grid alone) it runs PROGRAM and BASELINE
in turn, A B A B ..., and prints the median wall time and CPU time (user + system) of each, their
ratios, and the median and largest peak resident memory of five runs (where the libraries land
moves it by a few pages). Wall time is taken around each run here, CPU time is the kernel's
accounting of the finished child; peak memory comes from GNU time (Debian package `time`), whose
own small footprint is the floor of what it can see, so that this script's interpreter does not
count. An empty C program (/bin/true) is timed too, as the floor of starting a process on this
machine. --walk names the walk's script (default frontend/sample.script), for a baseline that
reads an older script language.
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
MOVES = 10000


def cases(work, walk_script):
    intro = os.path.join(work, "intro.script")
    with open(intro, "w", encoding="ascii") as file:
        file.write("wait\n")
    walk = os.path.join(work, "sample.script")
    with open(walk_script, encoding="ascii") as source:
        lines = source.read().replace("out/", os.path.join(work, "out") + "/").splitlines()
    with open(walk, "w", encoding="ascii") as file:
        file.write("\n".join(lines) + "\n")
    bare = os.path.join(work, "bare.script")
    with open(bare, "w", encoding="ascii") as file:
        file.write("\n".join(line for line in lines if not line.startswith("screenshot ")) + "\n")
    os.makedirs(os.path.join(work, "out"), exist_ok=True)
    # The mouse grid, then MOVES moves over it, each waited for: the difference is what a
    # `mouse` + `wait` pair costs, and the script's length must not show in the memory.
    grid = ["wait", "key Enter", "wait", "key Enter", "wait"]
    moves = list(grid)
    for n in range(MOVES):
        moves += ["mouse %d %d" % (n * 8 % 640, n * 8 // 640 * 8 % 200), "wait"]
    for name, lines in (("grid", grid), ("moves", moves)):
        with open(os.path.join(work, name + ".script"), "w", encoding="ascii") as file:
            file.write("\n".join(lines) + "\n")
    return [("--version", ["--version"]),
            ("headless to the introduction", ["--headless", "--script", intro]),
            ("headless walk of the whole demo", ["--headless", "--script", walk]),
            ("the walk without screenshots", ["--headless", "--script", bare]),
            ("headless to the mouse grid",
             ["--headless", "--script", os.path.join(work, "grid.script")]),
            (f"{MOVES:,} moves on the grid",
             ["--headless", "--script", os.path.join(work, "moves.script")])]


def run(command):
    """Wall and CPU seconds of one run."""
    start = time.perf_counter()
    child = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    _, _, usage = os.wait4(child.pid, 0)
    return time.perf_counter() - start, usage.ru_utime + usage.ru_stime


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
        floor = statistics.median(run(["/bin/true"])[0] for _ in range(options.runs))
        print(f"empty process (/bin/true): {floor * 1000:.2f} ms, "
              f"peak floor {peak_kib(['/bin/true'], work) / 1024:.1f} MiB")
        names = "AB"[:len(programs)]
        print("case".ljust(34) + "".join(
            f"{n} ms".rjust(9) + f"{n} cpu ms".rjust(10) + f"{n} MiB".rjust(8) +
            f"{n} max".rjust(7) for n in names) +
            ("  ms A/B  cpu A/B" if len(programs) == 2 else ""))
        medians = {}
        for name, args in cases(work, options.walk):
            walls, cpus = [[] for _ in programs], [[] for _ in programs]
            for _ in range(options.runs):
                for i, program in enumerate(programs):
                    elapsed, used = run([program, *args])
                    walls[i].append(elapsed * 1000)
                    cpus[i].append(used * 1000)
            line = name.ljust(34)
            for i, program in enumerate(programs):
                peaks = [peak_kib([program, *args], work) / 1024 for _ in range(5)]
                line += (f"{statistics.median(walls[i]):9.2f}{statistics.median(cpus[i]):10.2f}"
                         f"{statistics.median(peaks):8.2f}{max(peaks):7.2f}")
            if len(programs) == 2:
                line += (f"{statistics.median(walls[0]) / statistics.median(walls[1]):8.2f}"
                         f"{statistics.median(cpus[0]) / statistics.median(cpus[1]):9.2f}")
            print(line)
            medians[name] = [statistics.median(wall) for wall in walls]
        grid, moves = list(medians.values())[-2:]
        print(f"mouse + wait, a pair (the moves less the grid, / {MOVES:,}):" + "".join(
            f"  {n} {(m - g) * 1000 / MOVES:.2f} us" for n, m, g in zip(names, moves, grid)))
        print("start ÷ the empty process:" + "".join(
            f"  {n} --version {medians['--version'][i] / (floor * 1000):.2f}, introduction "
            f"{medians['headless to the introduction'][i] / (floor * 1000):.2f}"
            for i, n in enumerate(names)))
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
