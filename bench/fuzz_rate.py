#!/usr/bin/env python3
"""The banner fuzzer's runs a second, two source trees side by side:

    bench/fuzz_rate.py [--seconds S] [--runs N] [--no-build] TREE [BASELINE_TREE]

Each tree's fuzz targets are built by its own `./dev.sh fuzz` (clang, build/fuzz; with
GLYPHDEMO_FUZZ_SECONDS=1, so each target then runs for a second only); --no-build takes the
targets already there. Then TREE/build/fuzz/fuzz/fuzz_banner runs for S seconds (30) on a fresh
copy of the tree's fuzz/corpus/fuzz_banner, N times (1), in turn with the baseline's, each pair
with the same -seed; -print_final_stats gives the executions and their rate. Prints the median
runs a second of each tree, and the load average before and after (others building on the
machine take the fuzzer's processor).
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

TARGET = "fuzz_banner"


def build(tree):
    out = tempfile.NamedTemporaryFile("w", prefix="glyphdemo-fuzz-build-", suffix=".log",
                                      delete=False)
    log = out.name
    with out:
        subprocess.run(["./dev.sh", "fuzz"], cwd=tree, stdout=out, stderr=subprocess.STDOUT,
                       env=dict(os.environ, GLYPHDEMO_FUZZ_SECONDS="1"), check=False)
    with open(log) as f:
        # dev.sh starts fuzzing once every target is built; a finding of a 1 s run is not ours.
        if "==> fuzzing " not in f.read():
            sys.exit("fuzz_rate.py: building the fuzz targets of %s failed (log: %s)" %
                     (tree, log))
    os.remove(log)


def run(tree, seconds, seed):
    """Executions, runs a second and peak memory (MB) of one run, from the final stats."""
    with tempfile.TemporaryDirectory(prefix="glyphdemo-fuzz-") as work:
        corpus = os.path.join(work, "corpus")
        shutil.copytree(os.path.join(tree, "fuzz", "corpus", TARGET), corpus)
        result = subprocess.run(
            [os.path.join(tree, "build", "fuzz", "fuzz", TARGET), "-max_total_time=%d" % seconds,
             "-timeout=10", "-print_final_stats=1", "-seed=%d" % seed,
             "-artifact_prefix=%s/" % work, corpus],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, check=False)
        stats = dict(re.findall(r"^stat::(\w+):\s+(\d+)", result.stderr, re.M))
        if result.returncode != 0 or "average_exec_per_sec" not in stats:
            sys.exit("fuzz_rate.py: %s ended with %d:\n%s" % (TARGET, result.returncode,
                                                               result.stderr[-3000:]))
        return (int(stats["number_of_executed_units"]), int(stats["average_exec_per_sec"]),
                int(stats.get("peak_rss_mb", 0)))


def loadavg():
    with open("/proc/loadavg") as f:
        return f.read().strip()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=int, default=30)
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--no-build", action="store_true")
    parser.add_argument("tree")
    parser.add_argument("baseline", nargs="?")
    args = parser.parse_args()
    # (name, path): the same tree may be given twice, to see the noise.
    trees = [("TREE", os.path.abspath(args.tree))] + (
        [("BASELINE", os.path.abspath(args.baseline))] if args.baseline else [])
    if not args.no_build:
        for path in sorted({path for _, path in trees}):
            build(path)
    print("load average before: " + loadavg())
    results = {tree: [] for tree in trees}
    for index in range(args.runs):
        for tree in trees:
            results[tree].append(run(tree[1], args.seconds, index + 1))
    print("load average after:  " + loadavg())
    for tree in trees:
        rates = [rate for _, rate, _ in results[tree]]
        print("%-8s %s: %.0f runs a second, median of %d runs of %d s (%s); %d executions, "
              "peak %d MB" % (tree[0], tree[1], statistics.median(rates), len(rates), args.seconds,
                              ", ".join(map(str, rates)),
                              statistics.median(n for n, _, _ in results[tree]),
                              max(m for _, _, m in results[tree])))
    if len(trees) == 2:
        print("TREE / BASELINE: %.2f" % (statistics.median(r for _, r, _ in results[trees[0]]) /
                                         statistics.median(r for _, r, _ in results[trees[1]])))
    return 0


if __name__ == "__main__":
    sys.exit(main())
