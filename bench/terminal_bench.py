#!/usr/bin/env python3
"""glyphdemo --terminal, timed from outside in a pseudo-terminal of 80x25 (24-bit colour):
 - idle: the CPU time the process uses while the demo waits for a key at the introduction and
   in the mouse grid, as a percentage of one core;
 - key to changed cells: from a key written to the terminal to the last byte of the cells it
   changes (Enter at the introduction: the whole next screen), over fresh runs; and the same
   inside the process (GLYPHDEMO_TRACE=1: from the key taken to its cells written), which leaves
   out the scheduler's delays of a busy machine;
 - bytes for one mouse move across one cell in the grid, left to right and top to bottom;
 - start to the first screen, where the terminal answers the graphics questions at once and
   where it answers nothing (then the wait for an answer is all there is to it).

usage: bench/terminal_bench.py [GLYPHDEMO] [SECONDS] [RUNS]
  GLYPHDEMO defaults to build/default/glyphdemo, SECONDS (idle) to 10, RUNS (key) to 20.
"""

import os
import re
import statistics
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "frontend", "terminal"))
import ways_out  # noqa: E402
import termharness as th  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def idle(binary, seconds):
    term = ways_out.Terminal(binary)
    try:
        term.settle(quiet=0.5)
        results = []
        for screen, keys in (("introduction", []), ("mouse grid", [b"\r", b" ", b"\x1b[<35;40;13M"])):
            for key in keys:
                term.send(key)
                term.settle(quiet=0.5)
            start_cpu, start = cpu_seconds(term.process.pid), time.time()
            time.sleep(seconds)
            used = cpu_seconds(term.process.pid) - start_cpu
            results.append((screen, 100.0 * used / (time.time() - start)))
        return results
    finally:
        term.process.kill()
        term.wait()
        term.close()


def burst_end(term, before, quiet=0.05, limit=2.0):
    """When the output that began after `before` bytes stopped (its last byte), or None."""
    start = time.time()
    last_size, last_change = before, None
    while time.time() - start < limit:
        size = len(term.bytes())
        if size != last_size:
            last_size, last_change = size, time.perf_counter()
        elif last_change is not None and time.perf_counter() - last_change >= quiet:
            return last_change
        time.sleep(0.0002)
    return last_change


def key_latency(binary, runs):
    first, last, inside = [], [], []
    for _ in range(runs):
        term = ways_out.Terminal(binary, env={"GLYPHDEMO_TRACE": "1"})
        try:
            term.settle(quiet=0.5)
            before = len(term.bytes())
            sent = time.perf_counter()
            term.send(b"\r")
            while len(term.bytes()) == before and time.perf_counter() - sent < 2:
                time.sleep(0.0001)
            first.append((time.perf_counter() - sent) * 1000)
            end = burst_end(term, before)
            if end is not None:
                last.append((end - sent) * 1000)
        finally:
            term.process.kill()
            term.wait()
            trace = term.process.stderr.read().decode()
            inside += [float(x) for x in re.findall(r"key to cells ([0-9.]+) ms", trace)]
            term.close()
    return first, last, inside


def mouse_bytes(binary):
    term = ways_out.Terminal(binary)
    try:
        term.settle(quiet=0.5)
        for key in (b"\r", b" "):
            term.send(key)
            term.settle(quiet=0.5)
        # Cell by cell, as a hand moving the mouse goes: the first move from the centre, then
        # steady ones.
        moves = []
        for name, path in (("across", [(13, 30 + i) for i in range(6)]),
                           ("down", [(5 + i, 30) for i in range(6)])):
            term.send(th.mouse_report(None, True, *path[0]).encode())
            term.settle(quiet=0.3)
            for cell in path[1:]:
                before = len(term.bytes())
                term.send(th.mouse_report(None, True, *cell).encode())
                term.settle(quiet=0.2)
                moves.append((name, cell, term.bytes()[before:]))
        return moves
    finally:
        term.process.kill()
        term.wait()
        term.close()


def first_screen(binary, answers, runs=7):
    """Median seconds from the start to the introduction drawn (its first 1,500 bytes)."""
    times = []
    for _ in range(runs):
        started = time.time()
        term = ways_out.Terminal(binary)
        try:
            answered = False
            while time.time() - started < 10:
                out = term.bytes()
                if answers and not answered and b"\x1b[c" in out:
                    term.send(b"\x1b[?62;22c")
                    answered = True
                if len(out) > 1500:
                    times.append(time.time() - started)
                    break
                time.sleep(0.001)
        finally:
            term.send(b"\x03")
            term.wait()
            term.close()
    return statistics.median(times)


def main():
    binary = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                             os.path.join(here, "..", "build", "default", "glyphdemo"))
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 20
    for screen, percent in idle(binary, seconds):
        print("idle at the %s: %.2f %% of a core over %g s" % (screen, percent, seconds))
    first, last, inside = key_latency(binary, runs)
    for what, times in (("first byte", first), ("the last changed cell", last),
                        ("its cells written, inside the process", inside)):
        ordered = sorted(times)
        print("key to %s: median %.2f ms, 90th percentile %.2f ms, max %.2f ms (%d runs)" %
              (what, statistics.median(ordered), ordered[int(0.9 * (len(ordered) - 1))],
               ordered[-1], len(ordered)))
    moves = mouse_bytes(binary)
    for name in ("across", "down"):
        sizes = [len(data) for kind, _, data in moves if kind == name]
        print("mouse one cell %s in the grid: %s bytes a move (max %d)" %
              (name, ", ".join(map(str, sizes)), max(sizes)))
    kind, cell, data = moves[2]
    print("for example, %s into row %d column %d: %r" % (kind, cell[0], cell[1], data))
    for answers in (True, False):
        print("start to the first screen, the terminal %s: median %.0f ms" %
              ("answering" if answers else "answering nothing",
               1000 * first_screen(binary, answers)))


if __name__ == "__main__":
    main()
