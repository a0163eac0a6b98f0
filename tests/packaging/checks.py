"""What the tests of the installed program share: checks that are counted, not stopped at, and
commands run with empty input and their output kept."""
import os
import subprocess

FAILURES = []


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        print("FAIL:", what)


def run(args, timeout=300, **kwargs):
    kwargs.setdefault("stdin", subprocess.DEVNULL)
    return subprocess.run(args, capture_output=True, text=True, timeout=timeout, **kwargs)


def without_display():
    """The environment with no display for a window to open on."""
    return {key: value for key, value in os.environ.items()
            if key not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}


def report(name):
    """Prints the outcome; the process exit code."""
    print(f"{name}: " + (f"{len(FAILURES)} checks failed" if FAILURES else "every check passed"))
    return 1 if FAILURES else 0
