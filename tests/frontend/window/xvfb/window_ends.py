#!/usr/bin/env python3
"""Every way out of glyphdemo's window at every screen of the demo, on virtual X servers.

For each screen (the introduction, the mouse explanation, the grid, the gallery, the graphics
introduction, the three font pages, the closing note, and the final screen once the program has
ended) and each way out (the window's close box, i.e. WM_DELETE_WINDOW; SIGINT as Ctrl+C sends;
SIGTERM; SIGHUP, as a terminal that goes away sends; Ctrl+F9, the window's key to quit), one
glyphdemo process on a virtual X server of its own is walked to that screen with keys, every
screen on the way compared with the headless runner's screenshot of it, and then
ended. It must exit with the code the README gives, print nothing, and in a sanitizer build report
nothing of glyphdemo's own. The final screen also ends with a key. A window destroyed from the
outside (what `xdotool windowclose` does) counts as closed. And where DISPLAY names a server that
is not there, glyphdemo says so and ends with code 1, rather than drawing where no one sees.

usage: window_ends.py GLYPHDEMO
Exit code 0 when every case holds, 1 when one fails, 77 when Xvfb, xdotool or xwd is missing.
GLYPHDEMO_XVFB_JOBS sets how many cases run at once (default: the processors it may use).
"""

import array
import concurrent.futures
import operator
import os
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import traceback
import types

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xharness  # noqa: E402
from window_e2e import CURSOR_ALLOWANCE, letterbox  # noqa: E402


# The screens in the order the demo shows them, with the key (xdotool's name, the headless
# runner's name) that leaves each one for the next.
SCREENS = [
    ("introduction", ("Return", "Enter")),
    ("mouse explanation", ("Return", "Enter")),
    ("grid", ("Escape", "Esc")),
    ("gallery", ("Escape", "Esc")),
    ("graphics introduction", ("Return", "Enter")),
    ("font page 1", ("Return", "Enter")),
    ("font page 2", ("Return", "Enter")),
    ("font page 3", ("Return", "Enter")),
    ("closing note", ("Return", "Enter")),
    ("final screen", None),
]
FINAL = len(SCREENS) - 1
# Screens that show the mouse cursor: the pointer rests over this text cell (1-based row,
# column) in the window, and the headless runner puts the mouse there too.
MOUSE_SCREENS = {"grid", "gallery"}
POINTER_CELL = (8, 25)
# Screens without a blinking text cursor (the mouse section hides it, graphics has none) must
# match the headless screenshot exactly; on the others one cell may differ.
EXACT_SCREENS = {"grid", "gallery", "font page 1", "font page 2", "font page 3"}

# Way out: (name, exit code expected while the program runs, once it has ended).
WAYS = [
    ("close", 0, 0),
    ("SIGINT", 130, 130),
    ("SIGTERM", 143, 143),
    ("SIGHUP", 129, 129),
    ("destroyed", 0, 0),
    ("Ctrl+F9", 0, 0),  # the window's key to quit, also once the program has ended
    ("key", None, 0),  # only once the program has ended: before, a key moves the demo on
]

DESKTOP = (1600, 1200)
SCREEN_TIMEOUT = 30  # seconds for a screen to show; generous for a loaded 2-core machine
END_TIMEOUT = 30  # seconds for the process to end after the way out


def headless_screens(binary, folder):
    """The headless runner's screenshot of every screen, walked with the same keys."""
    row, col = POINTER_CELL
    lines = []
    for i, (name, leave) in enumerate(SCREENS):
        lines.append("wait")
        if name in MOUSE_SCREENS:
            lines += ["cell %d %d" % (row, col), "wait"]
        lines.append("screenshot screen-%d.png" % i)
        if leave:
            lines.append("key " + leave[1])
    script = os.path.join(folder, "screens.script")
    with open(script, "w") as f:
        f.write("\n".join(lines) + "\n")
    result = subprocess.run([binary, "--headless", "--script", script], cwd=folder,
                            capture_output=True, timeout=120)
    if result.returncode != 0:
        raise RuntimeError("headless walk through the demo: exit code %d: %s" %
                           (result.returncode, result.stderr.decode(errors="replace")))
    return [xharness.read_png(os.path.join(folder, "screen-%d.png" % i))
            for i in range(len(SCREENS))]


class Sampler:
    """Compares window captures with pictures quickly: each picture pixel is looked up at the
    window pixel under its centre (as window_e2e.py does), through one precomputed index list
    for each picture size and window size."""

    def __init__(self):
        self._indices = {}
        self._lock = threading.Lock()

    def indices(self, picture, width, height, per_line):
        key = (picture.width, picture.height, width, height, per_line)
        with self._lock:
            if key not in self._indices:
                left, top, dest_w, dest_h = letterbox(width, height)
                columns = [left + int((x + 0.5) * dest_w / picture.width)
                           for x in range(picture.width)]
                index = []
                for y in range(picture.height):
                    row = (top + int((y + 0.5) * dest_h / picture.height)) * per_line
                    index.extend(row + c for c in columns)
                self._indices[key] = operator.itemgetter(*index)
            return self._indices[key]

    def mismatches(self, demo, picture):
        """Pixels of `picture` the window shows otherwise; None while no capture can be had."""
        result = subprocess.run(["xwd", "-silent", "-id", str(demo.window)], env=demo.env,
                                capture_output=True, timeout=60)
        data = result.stdout
        if result.returncode != 0 or len(data) < 100:
            return None
        fields = struct.unpack(">25I", data[:100])
        header_size, width, height, byte_order = fields[0], fields[4], fields[5], fields[7]
        bits, bytes_per_line, masks, ncolours = fields[11], fields[12], fields[14:17], fields[19]
        if bits != 32 or masks != (0xFF0000, 0xFF00, 0xFF):
            shot = xharness.parse_xwd(data)  # the slow, general way
            words, per_line = shot.pixels, shot.width
        else:
            offset = header_size + ncolours * 12
            words = array.array("I")
            words.frombytes(data[offset:offset + height * bytes_per_line])
            if (byte_order == 0) != (sys.byteorder == "little"):
                words.byteswap()
            per_line = bytes_per_line // 4
        seen = self.indices(picture, width, height, per_line)(words)
        if max(seen) > 0xFFFFFF:
            seen = [v & 0xFFFFFF for v in seen]
        return sum(map(operator.ne, seen, picture.pixels))


def shows(sampler, demo, picture, allowance, timeout=SCREEN_TIMEOUT):
    """Waits until the window shows `picture`, give or take `allowance` pixels; returns the
    mismatching pixel count last seen (None when no capture could be had)."""
    last = [None]

    def matches():
        if demo.process.poll() is not None:
            return True  # ended early: reported by the caller
        last[0] = sampler.mismatches(demo, picture)
        return last[0] is not None and last[0] <= allowance

    xharness.wait_for(matches, timeout=timeout, interval=0.05)
    return last[0]


def open_window(demo):
    """Finds the demo's window and returns its size once it can be captured: a window that
    the search found and that is gone by the capture (one of SDL's short-lived windows while it
    sets up) is not the one."""
    deadline = time.monotonic() + SCREEN_TIMEOUT
    while True:
        demo.find_window(timeout=max(1, deadline - time.monotonic()))
        try:
            shot = demo.capture()
            return shot.width, shot.height
        except (subprocess.CalledProcessError, ValueError, struct.error):
            if time.monotonic() >= deadline:
                raise
            time.sleep(0.1)


def cell_centre(size, row, col):
    """Window pixel at the centre of the 1-based text cell, through the letterbox."""
    left, top, dest_w, dest_h = letterbox(*size)
    return (left + int((col - 0.5) * dest_w / 80), top + int((row - 0.5) * dest_h / 25))


def sanitizer_trouble(demo, err):
    """What in stderr is not expected: everything, except leak reports of a sanitizer build
    that lie wholly in the system's libraries (see xharness.Demo)."""
    demo.err = err
    own = demo.own_leaks()
    rest = err
    start = rest.find("ERROR: LeakSanitizer: detected memory leaks")
    if start >= 0:
        begin = rest.rfind("\n=====", 0, start)
        begin = 0 if begin < 0 else begin
        summary = rest.find("SUMMARY: AddressSanitizer:", start)
        end = len(rest) if summary < 0 else rest.find("\n", summary)
        end = len(rest) if end < 0 else end + 1
        rest = rest[:begin] + rest[end:]
    return own, rest.strip()


def run_case(binary, screens, sampler, screen, way):
    """Walks one glyphdemo to `screen`, takes `way` out; returns (problems, code, seconds)."""
    problems = []
    _, running_code, ended_code = next(w for w in WAYS if w[0] == way)
    expect = ended_code if screen == FINAL else running_code
    xvfb = xharness.Xvfb(*DESKTOP)
    try:
        with tempfile.TemporaryDirectory(prefix="glyphdemo-ends-") as folder:
            demo = xharness.Demo(xvfb, binary, cwd=folder)
            try:
                size = open_window(demo)
                demo.focus()
                demo.move(*cell_centre(size, *POINTER_CELL))
                for i in range(screen + 1):
                    allowance = 0 if SCREENS[i][0] in EXACT_SCREENS else CURSOR_ALLOWANCE
                    bad = shows(sampler, demo, screens[i], allowance)
                    if demo.process.poll() is not None:
                        problems.append("ended with %d on the way, at the %s" %
                                        (demo.process.returncode, SCREENS[i][0]))
                        return problems, demo.process.returncode, None
                    if bad is None or bad > allowance:
                        problems.append("the %s did not show: %s pixels differ from the headless "
                                        "screenshot" % (SCREENS[i][0], bad))
                        return problems, None, None
                    if i < screen:
                        demo.key(SCREENS[i][1][0])
                if screen == FINAL:
                    title = xharness.wait_for(lambda: "finished" in demo.title(), SCREEN_TIMEOUT)
                    if not title:
                        problems.append("title on the final screen: %r" % demo.title())

                started = time.monotonic()
                if way == "close":
                    demo.close()
                elif way == "SIGINT":
                    demo.signal(signal.SIGINT)
                elif way == "SIGTERM":
                    demo.signal(signal.SIGTERM)
                elif way == "SIGHUP":
                    demo.signal(signal.SIGHUP)
                elif way == "destroyed":
                    demo.xdotool("windowclose", demo.window)
                elif way == "Ctrl+F9":
                    demo.key("ctrl+F9")
                else:
                    demo.key("space")
                try:
                    out, err = demo.process.communicate(timeout=END_TIMEOUT)
                except subprocess.TimeoutExpired:
                    problems.append("still running %d s after the way out" % END_TIMEOUT)
                    return problems, None, None
                seconds = time.monotonic() - started
                code = demo.process.returncode
                err = err.decode(errors="replace")
                if code != expect:
                    problems.append("exit code %d, expected %d" % (code, expect))
                if code < 0:
                    problems.append("killed by signal %d" % -code)
                if out:
                    problems.append("printed on stdout: %r" % out[:500])
                own, rest = sanitizer_trouble(demo, err)
                if own:
                    problems.append("leaks in glyphdemo's code:\n" + "\n".join(own))
                if rest:
                    problems.append("stray output on stderr:\n" + rest[:3000])
                return problems, code, seconds
            finally:
                demo.kill()
    finally:
        xvfb.stop()


def no_server(binary):
    """DISPLAY names no server, with and without XDG_RUNTIME_DIR: one line of glyphdemo's
    naming the headless way, and nothing from the system's libraries, exit code 1. Returns the
    problems."""
    problems = []
    for keep_runtime_dir in (True, False):
        problems += no_server_once(binary, keep_runtime_dir)
    return problems


def no_server_once(binary, keep_runtime_dir):
    number = next(n for n in range(4000, 5000)
                  if not os.path.exists("/tmp/.X11-unix/X%d" % n) and
                  not os.path.exists("/tmp/.X%d-lock" % n))
    env = {} if keep_runtime_dir else {"XDG_RUNTIME_DIR": None}
    demo = xharness.Demo(types.SimpleNamespace(display=":%d" % number), binary, env=env)
    problems = []
    try:
        out, err = demo.process.communicate(timeout=END_TIMEOUT)
    except subprocess.TimeoutExpired:
        demo.kill()
        return ["still running %d s after it started" % END_TIMEOUT]
    own, rest = sanitizer_trouble(demo, err.decode(errors="replace"))
    ours = [line for line in rest.splitlines() if line.startswith("glyphdemo: ")]
    if demo.process.returncode != 1:
        problems.append("exit code %d, expected 1" % demo.process.returncode)
    if out:
        problems.append("printed on stdout: %r" % out[:500])
    if own:
        problems.append("leaks in glyphdemo's code:\n" + "\n".join(own))
    if len(ours) != 1 or "--headless --script FILE" not in ours[0] or rest.strip() != ours[0]:
        problems.append("stderr (XDG_RUNTIME_DIR %s) is not one line naming the headless way: "
                        "%r" % ("set" if keep_runtime_dir else "unset", rest[:3000]))
    return problems


def cases():
    for screen in range(len(SCREENS)):
        for way, _, _ in WAYS:
            if way == "key" and screen != FINAL:
                continue
            yield screen, way


def main():
    binary, code = xharness.binary_from_arguments(__doc__)
    if binary is None:
        return code
    began = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="glyphdemo-ends-") as folder:
        screens = headless_screens(binary, folder)
    sampler = Sampler()
    todo = list(cases())
    jobs = int(os.environ.get("GLYPHDEMO_XVFB_JOBS") or len(os.sched_getaffinity(0)))
    results = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, min(jobs, len(todo)))) as pool:
        without_server = pool.submit(no_server, binary)
        futures = {pool.submit(run_case, binary, screens, sampler, s, w): (s, w) for s, w in todo}
        for future in concurrent.futures.as_completed(futures):
            case = futures[future]
            try:
                results[case] = future.result()
            except Exception:  # a harness failure fails the case, with its story
                results[case] = ([traceback.format_exc()], None, None)

    failures = 0
    ways = [w for w, _, _ in WAYS]
    print("%-22s" % "screen" + "".join("%-16s" % w for w in ways))
    for screen, (name, _) in enumerate(SCREENS):
        row = "%-22s" % name
        for way in ways:
            if (screen, way) not in results:
                row += "%-16s" % "-"
                continue
            problems, code, seconds = results[(screen, way)]
            cell = "%s %s" % ("ok" if not problems else "FAIL",
                              "" if code is None else code)
            if seconds is not None:
                cell += " %.2fs" % seconds
            row += "%-16s" % cell
        print(row)
    for (screen, way), (problems, _, _) in sorted(results.items()):
        for problem in problems:
            failures += 1
            print("FAIL: %s, %s: %s" % (SCREENS[screen][0], way, problem))
    try:
        problems = without_server.result()
    except Exception:
        problems = [traceback.format_exc()]
    print("DISPLAY naming no server: " + ("ok" if not problems else "FAIL"))
    for problem in problems:
        failures += 1
        print("FAIL: DISPLAY naming no server: " + problem)
    print("%d cases in %.1f s" % (len(todo), time.monotonic() - began))
    print("%d failure(s)" % failures if failures else "all cases hold")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
