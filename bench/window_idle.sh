#!/usr/bin/env bash
# The window at rest and in answer to a key, on a virtual X server:
#  - the CPU time glyphdemo uses while the demo waits at the introduction for 10 s, as a
#    percentage of one core (the text cursor blinks meanwhile, so frames are still drawn);
#  - the time from a key press to the frame that shows its effect, for the first key waits of
#    the demo: as the window measures it (the key taken from the window system to the frame
#    handed back), and as seen from outside (xdotool's key to the first capture that differs).
#
# usage: bench/window_idle.sh [GLYPHDEMO] [SECONDS]
#   GLYPHDEMO defaults to build/default/glyphdemo (the optimised preset), SECONDS to 10.
# Needs Xvfb, xdotool, xwd and python3.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
binary=${1:-$here/../build/default/glyphdemo}
seconds=${2:-10}
for tool in Xvfb xdotool xwd python3; do
    if ! command -v "$tool" >/dev/null; then
        echo "window_idle.sh: $tool is not installed" >&2
        exit 1
    fi
done
if [[ ! -x $binary ]]; then
    echo "window_idle.sh: no glyphdemo at $binary (build the default preset first)" >&2
    exit 1
fi

exec python3 - "$here/../tests/frontend/window/xvfb" "$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")" \
    "$seconds" <<'EOF'
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, sys.argv[1])
import xharness

binary, seconds = sys.argv[2], float(sys.argv[3])


def raw_capture(demo):
    """The top third of the window as xwd gives it: each key below changes it, the blinking
    text cursor (row 24) and the mouse cursor (kept at the centre) do not."""
    data = subprocess.run(["xwd", "-silent", "-id", str(demo.window)], env=demo.env,
                          capture_output=True, check=True).stdout
    fields = struct.unpack(">25I", data[:100])
    header_size, height, bytes_per_line, ncolours = fields[0], fields[5], fields[12], fields[19]
    start = header_size + 12 * ncolours
    return data[start:start + bytes_per_line * (height // 3)]


def settle(demo, quiet=0.3, timeout=20):
    """Waits until two captures `quiet` seconds apart agree; returns the last one."""
    deadline = time.monotonic() + timeout
    last = raw_capture(demo)
    while time.monotonic() < deadline:
        time.sleep(quiet)
        now = raw_capture(demo)
        if now == last:
            return now
        last = now
    return last


def key_latency(demo, key):
    """Seconds from sending `key` to the first capture that differs from the screen before it,
    and the time one capture takes (the resolution)."""
    before = settle(demo)
    start = time.monotonic()
    demo.key(key)
    sent = time.monotonic()
    captures = 0
    while time.monotonic() - start < 10:
        taken = time.monotonic()
        shot = raw_capture(demo)
        captures += 1
        if shot != before:
            return taken - start, (time.monotonic() - sent) / captures
    return None, None


def run(width, height):
    xvfb = xharness.Xvfb(width, height)
    folder = tempfile.mkdtemp(prefix="glyphdemo-bench-")
    demo = xharness.Demo(xvfb, binary, cwd=folder, env={"GLYPHDEMO_TRACE": "1"})
    try:
        demo.find_window()
        shot = demo.capture()
        settle(demo)
        threads = len(os.listdir("/proc/%d/task" % demo.process.pid))
        cpu0, t0 = demo.cpu_seconds(), time.monotonic()
        time.sleep(seconds)
        cpu1, t1 = demo.cpu_seconds(), time.monotonic()
        idle = 100 * (cpu1 - cpu0) / (t1 - t0)

        demo.focus()
        demo.move(shot.width // 2, shot.height // 2)
        outside = []
        # introduction -> mouse section -> grid -> gallery -> fonts' introduction -> page 1
        for key in ["space", "Return", "Escape", "Escape", "space"]:
            latency, resolution = key_latency(demo, key)
            if latency is not None:
                outside.append((latency, resolution))
        demo.close()
        demo.wait(20)
        err = demo.err
    finally:
        demo.kill()
        xvfb.stop()
        shutil.rmtree(folder, ignore_errors=True)
    inside = [float(line.split()[-2]) for line in err.splitlines() if "key to frame" in line]
    path = next((line.split("with the ", 1)[1] for line in err.splitlines()
                 if "drawing with" in line), "?")
    print("desktop %dx%d, window %dx%d, drawing with the %s, %d threads" %
          (width, height, shot.width, shot.height, path, threads))
    print("  idle at the introduction: %.2f%% of one core over %.1f s (%.3f s of CPU)" %
          (idle, t1 - t0, cpu1 - cpu0))
    if inside:
        print("  key to frame, inside the window: median %.1f ms, max %.1f ms (%s)" %
              (statistics.median(inside), max(inside), ", ".join("%.1f" % v for v in inside)))
    if outside:
        print("  key to a changed capture, from outside: median %.0f ms, max %.0f ms "
              "(one capture takes %.0f ms)" %
              (1000 * statistics.median(v for v, _ in outside),
               1000 * max(v for v, _ in outside),
               1000 * statistics.median(r for _, r in outside)))


for size in [(1280, 1024), (1600, 1200), (1920, 1080)]:
    run(*size)
EOF
