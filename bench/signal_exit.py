#!/usr/bin/env python3
"""How soon a signal ends glyphdemo, timed from outside, two builds side by side:

    bench/signal_exit.py [--runs N] [--signals TERM,HUP] [--part window|terminal] [--cap S]
                         PROGRAM [BASELINE]

Each figure is the time from kill() to waitpid() returning (glyphdemo is this script's child),
with the exit status; runs alternate PROGRAM, BASELINE, PROGRAM, ... and each table gives the
median and the largest of N runs (default 10).
 - The window, on one virtual X server of 1600x1200 with openbox and a panel (as the window's
   desktop test has it): for every screen of the demo, a fresh process walked there with keys
   (each screen on the way compared with the headless runner's screenshot, as window_ends.py
   does), left waiting 0.2-0.4 s (a random part of any sleep), then signalled.
 - The terminal with its output blocked: glyphdemo --terminal in the grid on a pseudo-terminal
   that takes no more output, either as Ctrl+S leaves it (XOFF: the line discipline stops the
   output) or as a stalled link does (the master side no longer read, the buffer full). The
   demo is kept drawing (mouse moves, resizes) until it sits in write() on the terminal
   (/proc/PID/syscall), or nothing more of what it draws reaches the other side for 0.5 s, then
   signalled. A process still running after --cap seconds (5) counts
   as "never"; the output is then let go (Ctrl+Q, or the master read again) and the time to the
   end after that is given too. "restored": stty -a of the terminal after the end is what it
   was before the start.
Needs Xvfb, openbox, xdotool and xwd for the window; stty for the terminal.
"""
import argparse
import fcntl
import os
import random
import shutil
import signal
import statistics
import struct
import sys
import tempfile
import termios
import threading
import time

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(SOURCE, "tests/frontend/window/xvfb"))
sys.path.insert(0, os.path.join(SOURCE, "tests/frontend/terminal"))
import termharness as th  # noqa: E402
import ways_out  # noqa: E402
import window_ends as ends  # noqa: E402
import xharness  # noqa: E402

DESKTOP = (1600, 1200)


def signal_and_wait(process, number, cap, overdue):
    """Sends signal `number` and waits for the end. Returns the milliseconds from kill() to
    waitpid's return, or None when the process still ran `cap` s later; the exit status; and,
    for a late end, the milliseconds from the call of overdue() (made at `cap`) to the end. A
    process still running `cap` s after overdue() is killed."""
    late = {}

    def let_go():
        late["at"] = time.perf_counter()
        overdue()
        late["timer"] = threading.Timer(cap, kill)
        late["timer"].start()

    def kill():
        try:
            os.kill(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass

    timer = threading.Timer(cap, let_go)
    timer.start()
    start = time.perf_counter()
    os.kill(process.pid, number)
    code = process.wait()  # a blocking waitpid
    end = time.perf_counter()
    timer.cancel()
    timer.join()
    if "timer" in late:
        late["timer"].cancel()
    if "at" not in late:
        return (end - start) * 1000, code, None
    return None, code, (end - late["at"]) * 1000


def status_name(code):
    return str(code) if code >= 0 else "killed by " + signal.Signals(-code).name


def summary(times, cap):
    """'median / max ms' over the runs that ended in time, with those that did not."""
    ended = [t for t in times if t is not None]
    never = len(times) - len(ended)
    parts = []
    if ended:
        parts.append("%.1f / %.1f" % (statistics.median(ended), max(ended)))
    if never:
        parts.append("never (> %g s)" % cap + ("" if never == len(times) else
                                                " %d of %d" % (never, len(times))))
    return ", ".join(parts) or "-"


def print_table(title, rows, builds):
    """rows: (label, {build: cell text}); builds: (name, path)."""
    print(title)
    width = max(len(label) for label, _ in rows) + 2
    cells = [max([len(row.get(b, "")) for _, row in rows] + [10]) + 3 for b in builds]
    print(" " * width + "".join(name.ljust(w) for (name, _), w in zip(builds, cells)))
    for label, row in rows:
        print(label.ljust(width) + "".join(row.get(b, "-").ljust(w) for b, w in zip(builds, cells)))
    print()


# The window.

def window_run(desktop, binary, pictures, sampler, screen, number, cap):
    """One process walked to `screen` and signalled: (ms or None, exit status) or a problem."""
    with tempfile.TemporaryDirectory(prefix="glyphdemo-bench-") as folder:
        demo = xharness.Demo(desktop, binary, cwd=folder)
        try:
            size = ends.open_window(demo)
            demo.focus()
            demo.move(*ends.cell_centre(size, *ends.POINTER_CELL))
            for i in range(screen + 1):
                name, leave = ends.SCREENS[i]
                allowance = 0 if name in ends.EXACT_SCREENS else ends.CURSOR_ALLOWANCE
                bad = ends.shows(sampler, demo, pictures[i], allowance)
                if demo.process.poll() is not None:
                    return "ended with %d at the %s" % (demo.process.returncode, name)
                if bad is None or bad > allowance:
                    return "the %s did not show (%s pixels differ)" % (name, bad)
                if i < screen:
                    demo.key(leave[0])
            if screen == ends.FINAL and not xharness.wait_for(
                    lambda: "finished" in demo.title(), ends.SCREEN_TIMEOUT):
                return "the title never said finished"
            time.sleep(random.uniform(0.2, 0.4))
            ms, code, _ = signal_and_wait(demo.process, number, cap, lambda: None)
            return ms, code
        finally:
            demo.kill()
            demo.process.communicate()


def window(builds, numbers, runs, cap):
    desktop = xharness.Desktop(*DESKTOP)
    sampler = ends.Sampler()
    results = {}  # (build, number, screen) -> [(ms, code)]
    problems = []
    try:
        pictures = {}
        for build in builds:
            with tempfile.TemporaryDirectory(prefix="glyphdemo-bench-") as folder:
                pictures[build] = ends.headless_screens(build[1], folder)
        for run in range(runs):
            print("window: run %d of %d" % (run + 1, runs), file=sys.stderr, flush=True)
            for screen in range(len(ends.SCREENS)):
                for number in numbers:
                    for build in builds:
                        outcome = window_run(desktop, build[1], pictures[build], sampler,
                                             screen, number, cap)
                        if isinstance(outcome, str):
                            problems.append("%s, %s, %s: %s" % (
                                build[0], ends.SCREENS[screen][0], number.name, outcome))
                        else:
                            results.setdefault((build, number, screen), []).append(outcome)
    finally:
        desktop.stop()
    for number in numbers:
        rows = []
        for screen, (name, _) in enumerate(ends.SCREENS):
            row = {}
            for build in builds:
                seen = results.get((build, number, screen), [])
                if seen:
                    codes = sorted({status_name(code) for _, code in seen})
                    row[build] = "%s (%s)" % (summary([ms for ms, _ in seen], cap),
                                              ", ".join(codes))
            rows.append((name, row))
        print_table("window, %s to the end: ms, median / max of %d (exit status)" %
                    (number.name, runs), rows, builds)
    return problems


# The terminal.

def in_write(pid):
    """Whether the process sits in write() on its standard output (x86-64's and AArch64's
    numbers of write), as /proc/PID/syscall shows it."""
    try:
        with open("/proc/%d/syscall" % pid) as f:
            fields = f.read().split()
    except OSError:
        return False
    return len(fields) > 1 and fields[0] in ("1", "64") and int(fields[1], 16) == 1


def unread(term):
    """Bytes of the program's output waiting on the other side of the pseudo-terminal."""
    waiting = fcntl.ioctl(term.master, termios.FIONREAD, struct.pack("i", 0))
    return struct.unpack("i", waiting)[0]


def wchan(pid):
    try:
        with open("/proc/%d/wchan" % pid) as f:
            return f.read().strip() or "?"
    except OSError:
        return "?"


def resize(term, rows, columns):
    fcntl.ioctl(term.master, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))


def read_again(term):
    """The reader of ways_out.Terminal, started again after stop_reading()."""
    term.stopped = False
    term.reader = threading.Thread(target=term.read, daemon=True)
    term.reader.start()


def block(term, how, limit=15):
    """Keeps the demo drawing in the grid (mouse moves from cell to cell, and now and then a
    resize, which draws everything) until its output is held: it sits in write() twice in a row
    50 ms apart, or (a program that writes without blocking) nothing more of what it draws
    reaches the other side for 0.5 s; returns where it sleeps then (wchan), or None."""
    pid, step, stuck, still, reached = term.process.pid, 0, 0, 0, -1
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        waiting = unread(term)
        now = len(term.output) + waiting
        still, reached = (still + 1 if now == reached else 0), now
        # Moves that each change the cursor's cell and nothing more of it arrives for 0.5 s:
        # held by Ctrl+S, or behind a full buffer (4095 bytes here) that nobody reads.
        held = still >= 10 and (how == "Ctrl+S" or waiting >= 4095)
        if in_write(pid) or held:
            stuck += 1
            if stuck == 2:
                return wchan(pid)
        else:
            stuck = 0
            step += 1
            term.send(th.mouse_report(None, True, 6 + step % 14, 10 + step % 60).encode())
            if step % 4 == 0:
                resize(term, *((30, 100) if step % 8 else (25, 80)))
        time.sleep(0.05)
    return None


def terminal_run(binary, how, number, cap):
    """One glyphdemo --terminal in the grid, its output blocked `how`, then signalled: (ms or
    None, exit status, ms after the output was let go or None, restored, wchan) or a problem."""
    term = ways_out.Terminal(binary)
    try:
        term.settle(quiet=0.5)
        for key in (b"\r", b" "):  # on to the grid
            term.send(key)
            term.settle(quiet=0.3)
        if how == "Ctrl+S":
            term.send(b"\x13")
        else:
            term.stop_reading()
        where = block(term, how)
        if where is None:
            term.process.kill()
            return "the output never blocked"

        def let_go():
            if how == "Ctrl+S":
                term.send(b"\x11")
            else:
                read_again(term)

        ms, code, late = signal_and_wait(term.process, number, cap, let_go)
        resize(term, 25, 80)  # as it was at the start, for stty's rows and columns
        restored = term.stty() == term.before
        return ms, code, late, restored, where
    finally:
        if term.process.poll() is None:
            term.process.kill()
        term.wait()
        term.close()


def terminal(builds, numbers, runs, cap):
    results, problems = {}, []
    cases = [(how, number) for how in ("Ctrl+S", "stalled link") for number in numbers]
    for run in range(runs):
        print("terminal: run %d of %d" % (run + 1, runs), file=sys.stderr, flush=True)
        for how, number in cases:
            for build in builds:
                outcome = terminal_run(build[1], how, number, cap)
                if isinstance(outcome, str):
                    problems.append("%s, terminal, %s, %s: %s" % (build[0], how, number.name,
                                                                  outcome))
                else:
                    results.setdefault((build, how, number), []).append(outcome)
    rows = []
    for how, number in cases:
        row = {}
        for build in builds:
            seen = results.get((build, how, number), [])
            if not seen:
                continue
            text = summary([ms for ms, _, _, _, _ in seen], cap)
            late = [t for _, _, t, _, _ in seen if t is not None]
            if late:
                text += ", then %.0f ms after the output went on" % statistics.median(late)
            codes = sorted({status_name(code) for _, code, _, _, _ in seen})
            restored = sum(1 for _, _, _, r, _ in seen if r)
            sleeps = sorted({w for _, _, _, _, w in seen})
            row[build] = "%s (%s); restored %d of %d; blocked in %s" % (
                text, ", ".join(codes), restored, len(seen), ", ".join(sleeps))
        rows.append(("%s, %s" % (how, number.name), row))
    # Each case's cells are long: one line a build.
    print("terminal, output blocked, signal to the end: ms, median / max of %d" % runs)
    for label, row in rows:
        print(label)
        for build in builds:
            print("  %-10s%s" % (build[0], row.get(build, "-")))
    print()
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--signals", default="TERM,HUP",
                        help="comma-separated signal names without SIG (default TERM,HUP)")
    parser.add_argument("--part", choices=["window", "terminal"],
                        help="only the window's figures, or only the terminal's")
    parser.add_argument("--cap", type=float, default=5,
                        help="seconds after which a process still running counts as never ending")
    parser.add_argument("program")
    parser.add_argument("baseline", nargs="?")
    args = parser.parse_args()
    # (name, path): the same build may be given twice, to see the noise.
    builds = [("PROGRAM", os.path.abspath(args.program))] + (
        [("BASELINE", os.path.abspath(args.baseline))] if args.baseline else [])
    numbers = [signal.Signals["SIG" + name.strip().upper()] for name in args.signals.split(",")]
    for number in numbers:
        # An ignored signal stays ignored in the children (under nohup, SIGHUP; in a shell
        # script's background job, SIGINT): glyphdemo would not see it.
        if signal.getsignal(number) == signal.SIG_IGN:
            signal.signal(number, signal.SIG_DFL)
    for name, path in builds:
        print("%s: %s" % (name, path))
    with open("/proc/loadavg") as f:
        print("load average at the start: " + f.read().strip())
    print()
    problems = []
    if args.part in (None, "window"):
        missing = xharness.missing_tools() + ([] if shutil.which("openbox") else ["openbox"])
        if missing:
            print("window: skipped, %s not installed\n" % ", ".join(missing))
        else:
            problems += window(builds, numbers, args.runs, args.cap)
    if args.part in (None, "terminal"):
        problems += terminal(builds, numbers, args.runs, args.cap)
    with open("/proc/loadavg") as f:
        print("load average at the end: " + f.read().strip())
    for problem in problems:
        print("problem: " + problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
