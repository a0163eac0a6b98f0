#!/usr/bin/env python3
"""The scanout against its write floor, two builds side by side.

    bench/scanout_floor.py [--rounds N] [--repetitions K] BENCH [BASELINE_BENCH]

BENCH and BASELINE_BENCH are glyphdemo_bench programs (build/<preset>/bench/glyphdemo_bench).
Round after round they run in turn, so that a change in the machine's load falls on both alike.
Each run measures the full scanouts of a text screen and of mode 10h, a changed cell of each,
and a memset of a frame of each size (what a scanout must at least write), K times each; the
fastest of the K is taken, being the run that the machine's other work disturbed least. Within
each run the scanout is divided by the memset of its frame, and the changed cell by the full
scanout of its mode; the script prints the median of those figures over the rounds with the
middle half of the rounds around it, and the times themselves.
"""
import argparse
import json
import statistics
import subprocess
import sys

FILTER = "BM_Scanout|BM_ChangedCell|FrameFloor/Memset"


def measure(bench, repetitions):
    run = subprocess.run(
        [bench, f"--benchmark_filter={FILTER}", f"--benchmark_repetitions={repetitions}",
         "--benchmark_format=json"],
        capture_output=True, text=True, check=True)
    fastest = {}
    for entry in json.loads(run.stdout)["benchmarks"]:
        if entry.get("run_type") != "iteration":
            continue
        name = entry["run_name"]
        fastest[name] = min(fastest.get(name, float("inf")), entry["real_time"])
    text, mode10 = fastest["BM_ScanoutVgaText"], fastest["BM_ScanoutMode10"]
    return {
        "text / memset": text / fastest["FrameFloor/MemsetVgaTextFrame"],
        "mode 10h / memset": mode10 / fastest["FrameFloor/MemsetMode10Frame"],
        "changed cell / scanout, text %": 100 * fastest["BM_ChangedCellVgaText"] / text,
        "changed cell / scanout, mode 10h %": 100 * fastest["BM_ChangedCellMode10"] / mode10,
        "text scanout us": text / 1000,
        "mode 10h scanout us": mode10 / 1000,
        "memset, text frame us": fastest["FrameFloor/MemsetVgaTextFrame"] / 1000,
        "memset, mode 10h frame us": fastest["FrameFloor/MemsetMode10Frame"] / 1000,
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("benches", nargs="+", metavar="BENCH")
    args = parser.parse_args()
    if len(args.benches) > 2 or args.rounds < 1 or args.repetitions < 1:
        parser.error("one or two benchmark programs, and at least one round and repetition")
    figures = {bench: {} for bench in args.benches}
    for _ in range(args.rounds):
        for bench in args.benches:
            try:
                for name, value in measure(bench, args.repetitions).items():
                    figures[bench].setdefault(name, []).append(value)
            except (OSError, subprocess.CalledProcessError, KeyError, ValueError) as error:
                sys.exit(f"scanout_floor.py: {bench}: {error}")
    for bench in args.benches:
        print(bench)
        for name, values in figures[bench].items():
            values.sort()
            quarter = len(values) // 4
            print(f"  {name:36s} {statistics.median(values):8.3f}"
                  f"   middle half {values[quarter]:.3f}-{values[len(values) - 1 - quarter]:.3f}")


if __name__ == "__main__":
    main()
