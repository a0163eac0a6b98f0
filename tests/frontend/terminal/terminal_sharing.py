#!/usr/bin/env python3
"""Sessions people share, in glyphdemo --terminal under tmux: a session driven with keys and
mouse reports over the grid and the gallery, recorded with Ctrl+F11, replays headless to the
pane's last screen (the same text); --start-at shows the headless runner's text there.

usage: terminal_sharing.py GLYPHDEMO
Exit code 0 when every check holds, 1 when one fails, 77 when tmux is missing.
"""

import json
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import termharness as th  # noqa: E402
import tmux_e2e as e2e  # noqa: E402

check = th.check


def dumps_after(binary, folder, script, args):
    """The headless runner's dumps at the end of `script`."""
    path = os.path.join(folder, "end.script")
    with open(path, "w") as f:
        f.write(script + "text end.txt\nattrs end.attrs\nstate end.json\n")
    run = subprocess.run([binary, "--headless", "--script", path] + args, cwd=folder,
                         capture_output=True, text=True, timeout=60)
    check(run.returncode == 3, "headless: exit code %d: %s" % (run.returncode, run.stderr))

    def read(name):
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            return f.read()
    return th.Dumps(read("end.txt"), read("end.attrs"), json.loads(read("end.json")))


def recorded_session(binary, folder):
    os.chdir(folder)
    tmux = e2e.Tmux(binary, 80, 25, "truecolor")
    try:
        tmux.settle()
        tmux.key("C-F11")
        for step in [("key", "Enter"), ("key", "Space"), ("cell", 8, 25), ("cell", 18, 60),
                     ("press", "left"), ("cell", 20, 30), ("release", "left"), ("key", "Esc"),
                     ("cell", 6, 40), ("press", "left"), ("release", "left"), ("press", "right"),
                     ("release", "right")]:
            if step[0] == "key":
                tmux.key(step[1])
            elif step[0] == "cell":
                position = step[1:]
                tmux.send(th.mouse_report(None, True, *position))
            else:
                tmux.send(th.mouse_report(step[1], step[0] == "press", *position))
            tmux.settle(quiet=0.15)
        pane = tmux.settle()
        tmux.key("C-F11")
        tmux.settle()
        tmux.key("C-c")
        end = time.time() + 10
        while time.time() < end and "EXIT=" not in tmux.capture():
            time.sleep(0.1)
        check("EXIT=130" in tmux.capture(), "Ctrl+C: %r" % tmux.capture().strip()[-200:])
        check("recorded the script" in tmux.capture(), "no message names the script")
    finally:
        tmux.close()
    scripts = [f for f in os.listdir(folder) if f.endswith(".script")]
    if not check(len(scripts) == 1, "scripts written: %s" % scripts):
        return
    with open(os.path.join(folder, scripts[0])) as f:
        script = f.read()
    for line in ["# glyphdemo: a session recorded in the terminal", "key Esc\n", "press left\n"]:
        check(line in script, "the script lacks %r:\n%s" % (line, script))
    e2e.compare_text("the recorded session", tmux, dumps_after(binary, folder, script, []), pane)


def start_at(binary, folder):
    os.chdir(folder)
    for adapter, screen in [("ega", "gallery"), ("vga", "note")]:
        args = ["--adapter", adapter, "--start-at", screen]
        tmux = e2e.Tmux(binary + " " + " ".join(args), 80, 25, "truecolor")
        try:
            pane = tmux.settle()
            e2e.compare_text("--start-at " + screen, tmux,
                             dumps_after(binary, folder, "wait\n", args), pane)
        finally:
            tmux.close()


def main():
    binary = th.binary_from_arguments(__doc__.strip().split("\n\n")[1], ("tmux",))
    here = os.getcwd()
    for test in [recorded_session, start_at]:
        with tempfile.TemporaryDirectory(prefix="glyphdemo-tmux-") as folder:
            print("--", test.__name__, flush=True)
            test(binary, folder)
            os.chdir(here)
    return th.outcome()


if __name__ == "__main__":
    sys.exit(main())
