#!/usr/bin/env python3
"""Start-up and memory of whole glyphdemo processes, timed from outside, two builds side by side.

    bench/startup.py [--runs N] [--walk SCRIPT] [--instructions] PROGRAM [BASELINE]

For each case (--version, headless to the introduction waiting, the whole sample walk headless,
the same walk without its screenshots, to show what they cost, and 10,000 mouse moves each waited
for on the mouse grid, against the way to the grid alone) it runs an empty C program (/bin/true,
the floor of starting a process on this machine), PROGRAM and BASELINE in turn, round after
round, so that a change in the machine's load falls on all three alike. It prints for each the
median wall time with the middle half of the runs around it, the median CPU time (user + system),
the page faults, and the median and largest peak resident memory of five runs (where the
libraries land moves it by a few pages); then each start's median over the floor's, and the
middle half of those ratios taken round by round. Wall time is taken around each run here, CPU
time and page faults are the kernel's accounting of the finished child; peak memory comes from
GNU time (Debian package `time`), whose own small footprint is the floor of what it can see, so
that this script's interpreter does not count. --instructions also counts each case's
instructions once under callgrind (valgrind): a count that the machine's load does not move.
--walk names the walk's script (default frontend/sample.script), for a baseline that reads an
older script language.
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
    """Wall ms, CPU ms and page faults of one run."""
    start = time.perf_counter()
    child = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    _, _, usage = os.wait4(child.pid, 0)
    return ((time.perf_counter() - start) * 1000, (usage.ru_utime + usage.ru_stime) * 1000,
            usage.ru_minflt + usage.ru_majflt)


def peak_kib(command, work):
    report = os.path.join(work, "time.out")
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report, *command],
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False)
    with open(report, encoding="ascii") as file:
        return int(file.read().split()[-1])


def instructions(command):
    """Instructions of one run under callgrind, in millions."""
    result = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
                             *command], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True, check=False)
    for line in result.stderr.splitlines():
        if "Collected :" in line:
            return int(line.split(":")[-1]) / 1e6
    sys.exit("startup.py: callgrind counted nothing: " + " ".join(command))


def quartiles(values):
    low, _, high = statistics.quantiles(values, n=4)
    return low, high


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=40)
    parser.add_argument("--walk", default=os.path.join(SOURCE, "frontend/sample.script"))
    parser.add_argument("--instructions", action="store_true")
    parser.add_argument("program")
    parser.add_argument("baseline", nargs="?")
    options = parser.parse_args()
    if options.runs < 2:
        sys.exit("startup.py: --runs must be 2 or more")
    if not os.access("/usr/bin/time", os.X_OK):
        sys.exit("startup.py: needs GNU time (apt-get install time)")
    if options.instructions and shutil.which("valgrind") is None:
        sys.exit("startup.py: --instructions needs valgrind (apt-get install valgrind)")
    programs = [os.path.abspath(options.program)]
    if options.baseline:
        programs.append(os.path.abspath(options.baseline))
    names = "AB"[:len(programs)]
    work = tempfile.mkdtemp(prefix="glyphdemo-bench-")
    try:
        print(f"{'case':34}{'':5}{'ms':>7}{'middle half':>15}{'cpu ms':>8}{'faults':>8}"
              f"{'MiB':>7}{'max':>6}" + (f"{'Minstr':>9}" if options.instructions else ""))
        medians = {}
        ratios = {}
        for name, args in cases(work, options.walk):
            commands = [["/bin/true"]] + [[program, *args] for program in programs]
            runs = [[] for _ in commands]
            for _ in range(options.runs):
                for i, command in enumerate(commands):
                    runs[i].append(run(command))
            for i, (label, command) in enumerate(zip(["floor", *names], commands)):
                walls = [wall for wall, _, _ in runs[i]]
                low, high = quartiles(walls)
                peaks = [peak_kib(command, work) / 1024 for _ in range(5)]
                line = (f"{name if i == 0 else '':34}{label:>5}{statistics.median(walls):7.2f}"
                        f"{f'{low:.2f}-{high:.2f}':>15}"
                        f"{statistics.median(cpu for _, cpu, _ in runs[i]):8.2f}"
                        f"{statistics.median(faults for _, _, faults in runs[i]):8.0f}"
                        f"{statistics.median(peaks):7.2f}{max(peaks):6.2f}")
                if options.instructions:
                    line += f"{instructions(command):9.3f}"
                print(line, flush=True)
            medians[name] = [statistics.median(wall for wall, _, _ in r) for r in runs]
            ratios[name] = [[wall / floor[0] for (wall, _, _), floor in zip(r, runs[0])]
                            for r in runs[1:]]
        grid, moves = list(medians.values())[-2:]
        print(f"mouse + wait, a pair (the moves less the grid, / {MOVES:,}):" + "".join(
            f"  {n} {(m - g) * 1000 / MOVES:.2f} us"
            for n, m, g in zip(names, moves[1:], grid[1:])))
        for case in ("--version", "headless to the introduction"):
            print(f"{case} ÷ the empty process:" + "".join(
                f"  {n} {medians[case][i + 1] / medians[case][0]:.2f}"
                f" (round by round {'-'.join(f'{q:.2f}' for q in quartiles(ratios[case][i]))})"
                for i, n in enumerate(names)))
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
