#!/usr/bin/env python3
"""glyphdemo --terminal in a pseudo-terminal, its output read by the terminal emulator library
pyte: the screen it draws (the introduction exactly as the headless `text` dump, in the
attribute's 24-bit colours, the text cursor as the program sets it), and every way out giving
the terminal back as it was: `stty -a` the same as before, and every mode the program set
(alternate screen, mouse reporting, keypad, hidden cursor, colours) reset at the end. The ways:
a key after the program's end, Ctrl+C, SIGTERM, SIGHUP, SIGQUIT, a terminal that goes away,
SIGTERM while the terminal takes no output (nobody reads it, or Ctrl+S stopped it), and the error
paths (standard input no terminal, a terminal that terminfo does not know). Under TERM=linux,
which has no alternate screen, the demo's screen is cleared at the end. The font page is drawn
as the terminal answers the graphics questions at the start.

usage: ways_out.py GLYPHDEMO
Exit code 0 when every check holds, 1 when one fails, 77 when pyte is missing.
"""

import fcntl
import os
import re
import select
import signal
import struct
import subprocess
import sys
import termios
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import termharness as th  # noqa: E402

try:
    import pyte
except ImportError:
    # Debian's python3-pyte, when this runs under another Python than Debian's.
    sys.path.append("/usr/lib/python3/dist-packages")
    try:
        import pyte
    except ImportError:
        pyte = None

check = th.check


class Terminal:
    """A pseudo-terminal of 80x25 with glyphdemo --terminal on it; everything it writes is kept."""

    def __init__(self, binary, args=(), env=None, stdin_tty=True):
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.name = os.ttyname(self.slave)
        self.before = self.stty()
        self.output = bytearray()
        self.lock = threading.Lock()
        self.stopped = False
        environment = dict(os.environ, TERM="xterm-256color", COLORTERM="truecolor",
                           LC_ALL="C.UTF-8")
        environment.update(env or {})
        environment = {k: v for k, v in environment.items() if v is not None}
        stdin = self.slave if stdin_tty else subprocess.DEVNULL
        self.process = subprocess.Popen(
            [binary, "--terminal"] + list(args), stdin=stdin, stdout=self.slave,
            stderr=subprocess.PIPE, env=environment, start_new_session=True,
            preexec_fn=lambda: fcntl.ioctl(1, termios.TIOCSCTTY, 0))
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()

    def read(self):
        # Never blocked inside read(): a read in progress would keep the terminal from closing.
        while not self.stopped:
            if not select.select([self.master], [], [], 0.05)[0]:
                continue
            try:
                data = os.read(self.master, 65536)
            except OSError:
                return
            if not data:
                return
            with self.lock:
                self.output += data

    def stty(self):
        return subprocess.run(["stty", "-a", "-F", self.name], capture_output=True,
                              text=True).stdout

    def bytes(self):
        with self.lock:
            return bytes(self.output)

    def send(self, data):
        os.write(self.master, data)

    def settle(self, quiet=0.3, limit=10):
        last, since, end = -1, time.time(), time.time() + limit
        while time.time() < end:
            n = len(self.bytes())
            if n != last:
                last, since = n, time.time()
            elif time.time() - since >= quiet:
                return
            time.sleep(0.05)

    def wait(self, timeout=10):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return None

    def stop_reading(self):
        self.stopped = True
        self.reader.join()

    def close(self):
        self.stop_reading()
        for fd in (self.master, self.slave):
            try:
                os.close(fd)
            except OSError:
                pass


MODE = re.compile(rb"\x1b\[\?([0-9;]+)([hl])")
# Modes as a terminal starts: cursor shown (25) and line wrap (7) on, the rest off.
START_MODES = {25: "h", 7: "h"}


def modes_left(output):
    """Each DEC private mode that the output leaves other than it was before."""
    state = {}
    for match in MODE.finditer(output):
        for number in match.group(1).split(b";"):
            state[int(number)] = match.group(2).decode()
    return {n: s for n, s in state.items() if s != START_MODES.get(n, "l")}


def restored(name, term, code, expect):
    term.settle(quiet=0.2)  # the last bytes may still be on their way to the reader
    check(code == expect, "%s: exit code %s, expected %d" % (name, code, expect))
    after = term.stty()
    check(after == term.before, "%s: stty -a differs after the end:\nbefore %s\nafter  %s" %
          (name, term.before, after))
    output = term.bytes()
    check(b"\x1b[?1049h" in output, "%s: the alternate screen was never entered" % name)
    left = modes_left(output)
    check(not left, "%s: modes left set at the end: %s" % (name, left))
    # Keypad transmit mode off again, and the colours back to the terminal's own.
    check(output.rfind(b"\x1b=") < output.rfind(b"\x1b>"), "%s: keypad mode left on" % name)
    sgr = re.findall(rb"\x1b\[([0-9;]*)m", output)
    check(sgr and sgr[-1] in (b"", b"0"), "%s: the last colours are not reset: %r" %
          (name, sgr[-1:] if sgr else None))


def screen_of(output):
    screen = pyte.Screen(80, 25)
    stream = pyte.ByteStream(screen)
    stream.feed(output)
    return screen


def introduction(binary, dumps):
    """The first screen as pyte reads it, against the headless dumps; then Ctrl+C."""
    term = Terminal(binary)
    try:
        term.settle()
        screen = screen_of(term.bytes())
        intro = dumps[0]
        want = [line.ljust(80).replace("\u00a0", " ") for line in intro.lines]
        got = [line.replace("\u00a0", " ") for line in screen.display]
        bad = [(r + 1, want[r], got[r]) for r in range(25) if want[r] != got[r]]
        check(not bad, "introduction: %d lines differ from the text dump, first %s" %
              (len(bad), bad[:1]))
        wrong = []
        for row in range(25):
            for col in range(80):
                char = screen.buffer[row][col]
                attr = intro.attrs[row][col]
                fg = "%06x" % th.PALETTE[attr & 15]
                bg = "%06x" % th.PALETTE[(attr >> 4) & 7]
                shown_fg, shown_bg = (char.bg, char.fg) if char.reverse else (char.fg, char.bg)
                if shown_bg != bg or (char.data.strip() and shown_fg != fg):
                    wrong.append((row + 1, col + 1, "%02X" % attr, shown_fg, shown_bg))
        check(not wrong, "introduction: %d cells in the wrong colours, first %s" %
              (len(wrong), wrong[:3]))
        cursor = intro.state["cursor"]
        if cursor["visible"]:
            check(not screen.cursor.hidden and (screen.cursor.y, screen.cursor.x) ==
                  (cursor["row"] - 1, cursor["col"] - 1),
                  "introduction: the text cursor at %s, hidden %s; expected %s" %
                  ((screen.cursor.y, screen.cursor.x), screen.cursor.hidden, cursor))
        else:
            check(screen.cursor.hidden, "introduction: the text cursor shows; the program hid it")
        term.send(b"\x03")
        restored("Ctrl+C", term, term.wait(), 130)
    finally:
        term.close()


def console_without_alternate_screen(binary, dumps):
    """TERM=linux has no alternate screen: the demo's screen is cleared at the end, not left
    under the shell's prompt."""
    term = Terminal(binary, env={"TERM": "linux", "COLORTERM": None})
    try:
        term.settle()
        want = [line.ljust(80).replace("\u00a0", " ") for line in dumps[0].lines]
        got = [line.replace("\u00a0", " ") for line in screen_of(term.bytes()).display]
        check(got == want, "TERM=linux: the introduction is not shown as the text dump")
        term.send(b"\x03")
        code = term.wait()
        term.settle(quiet=0.2)
        output = term.bytes()
        check(code == 130, "TERM=linux, Ctrl+C: exit code %s" % code)
        check(b"\x1b[?1049h" not in output, "TERM=linux: an alternate screen was asked for")
        left = [line for line in screen_of(output).display if line.strip()]
        check(not left, "TERM=linux: the screen after the end still shows %s" % left[:3])
        check(term.stty() == term.before, "TERM=linux: stty -a differs after the end")
    finally:
        term.close()


def graphics_as_answered(binary):
    """The font page drawn as the terminal answers the questions at the start: sixels where its
    device attributes have 4, kitty's protocol where it answers kitty's query, else (at 80x25)
    the one-line card."""
    cases = [(b"\x1b[?62;4;22c", b"\x1bP", "sixel"),
             (b"\x1b_Gi=31;OK\x1b\\\x1b[?62;22c", b"\x1b_Ga=T", "kitty"),
             (b"\x1b[?62;22c", "the font page needs 160×60 or graphics".encode(), "card")]
    for answer, drawn, name in cases:
        term = Terminal(binary, env={"TERM": "xterm-256color"})
        try:
            end = time.time() + 10
            while time.time() < end and b"\x1b[c" not in term.bytes():
                time.sleep(0.01)
            term.send(answer)
            term.settle()
            for key in (b"\r", b" ", b"\x1b", b"\x1b", b"\r"):
                term.send(key)
                term.settle(quiet=0.2)
            shown = term.bytes()
            others = [other for _, other, kind in cases if kind != name]
            check(drawn in shown and not any(other in shown for other in others),
                  "answered %r: the font page is not drawn as %s alone" % (answer, name))
            term.send(b"\x03")
            check(term.wait() == 130, "answered %r: Ctrl+C did not end it" % answer)
        finally:
            term.close()


def by_signal(binary, number, expect):
    term = Terminal(binary)
    try:
        term.settle()
        term.process.send_signal(number)
        restored(signal.Signals(number).name, term, term.wait(), expect)
    finally:
        term.close()


def amber_at(attr):
    """An amber monochrome display's colours of a normal or intense attribute, as 6-digit hex:
    the phosphor's full colour at the grey of colour 7 or 15 (black stays black)."""
    def grey(rgb):
        return (30 * (rgb >> 16) + 59 * ((rgb >> 8) & 0xFF) + 11 * (rgb & 0xFF) + 50) // 100
    level = grey(th.PALETTE[15 if attr & 0x08 else 7])
    return "%02x%02x%02x" % tuple((c * level + 127) // 255 for c in (0xFF, 0xB0, 0x00))


def key_after_end(binary):
    # On an MDA the demo asks for an EGA or VGA and ends at once: its last screen stays, in the
    # amber asked for.
    args = ["--adapter", "mda", "--mono-colour", "amber"]
    final = th.headless_walk(binary, th.WALK[:1], args)[0]
    term = Terminal(binary, args)
    try:
        term.settle()
        check(term.process.poll() is None, "the program's end did not wait for a key")
        screen = screen_of(term.bytes())
        check(any("EGA" in line or "VGA" in line for line in screen.display),
              "the final screen on an MDA does not ask for an EGA or VGA")
        wrong = []
        for row in range(25):
            for col in range(80):
                char, attr = screen.buffer[row][col], final.attrs[row][col]
                check(attr & 0x77 in (0x07, 0x00), "MDA attribute %02X not in this check" % attr)
                if char.data.strip() and (char.fg, char.bg) != (amber_at(attr), "000000"):
                    wrong.append((row + 1, col + 1, "%02X" % attr, char.fg, char.bg))
        check(not wrong, "amber MDA: %d cells in the wrong colours, first %s" %
              (len(wrong), wrong[:3]))
        term.send(b"x")
        restored("a key after the end", term, term.wait(), 0)
    finally:
        term.close()


def escape_is_quick(binary):
    """A lone Escape ends the mouse grid without waiting for more of a sequence."""
    term = Terminal(binary)
    try:
        term.settle()
        term.send(b"\r")
        term.settle()
        term.send(b" ")
        term.settle()
        before = len(term.bytes())
        start = time.time()
        term.send(b"\x1b")
        while len(term.bytes()) == before and time.time() - start < 2:
            time.sleep(0.002)
        took = time.time() - start
        check(len(term.bytes()) > before, "Escape in the grid changed nothing")
        check(took < 0.25, "Escape took %.0f ms to act" % (took * 1000))
        # The gallery now: a mouse report in the extended form moves the mouse there.
        term.settle()
        before = len(term.bytes())
        term.send(th.mouse_report(None, True, 20, 10).encode())
        term.settle()
        check(len(term.bytes()) > before, "a mouse report in the gallery changed nothing")
        term.process.send_signal(signal.SIGTERM)
        restored("SIGTERM after Escape", term, term.wait(), 143)
    finally:
        term.close()


def terminal_gone(binary):
    term = Terminal(binary)
    term.settle()
    term.stop_reading()
    os.close(term.slave)
    os.close(term.master)
    code = term.wait()
    check(code is not None, "a closed terminal: glyphdemo did not end")
    check(code == 128 + signal.SIGHUP, "a closed terminal: exit code %s" % code)


def output_held(term):
    """All that the program wrote so far: read, and waiting in the terminal to be read."""
    waiting = struct.unpack("i", fcntl.ioctl(term.master, termios.FIONREAD, b"\0\0\0\0"))[0]
    return len(term.bytes()) + waiting


def stall(term):
    """Resizes the terminal, which makes the program draw everything again, until what it wrote
    stays the same over several resizes: the terminal takes no more. False if it never does."""
    same = 0
    last = output_held(term)
    for i in range(200):
        rows, columns = (25, 80) if i % 2 else (26, 81)
        fcntl.ioctl(term.slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        time.sleep(0.05)
        held = output_held(term)
        same = same + 1 if held == last else 0
        last = held
        if same >= 6:
            return term.process.poll() is None
    return False


def stalled_output(binary):
    """SIGTERM while the terminal takes no output: a terminal that nobody reads until its buffer
    is full, and one stopped with Ctrl+S. glyphdemo ends within a second all the same (what it
    would write to give the screen back cannot get through), the terminal's modes as before."""
    for way in ("nobody reads", "Ctrl+S"):
        term = Terminal(binary)
        try:
            term.settle()
            if way == "Ctrl+S":
                term.send(b"\x13")
            else:
                term.stop_reading()
            if not check(stall(term), "%s: the output never stalled" % way):
                continue
            term.process.send_signal(signal.SIGTERM)
            code = term.wait(timeout=1)
            check(code == 143, "%s: exit code %s a second after SIGTERM, expected 143" %
                  (way, code))
            after = term.stty()
            check(after == term.before, "%s: stty -a differs after the end:\nbefore %s\nafter  %s"
                  % (way, term.before, after))
        finally:
            term.close()


def error_paths(binary):
    cases = [
        ("standard input no terminal", {}, False, "terminal"),
        ("an unknown terminal", {"TERM": "no-such-terminal-type"}, True, "no-such-terminal-type"),
        ("no TERM", {"TERM": None}, True, "TERM"),
        ("a terminal without cursor addressing", {"TERM": "dumb"}, True, "dumb"),
        # What TERM holds is quoted as any outside word: no escape reaches the terminal, no
        # second line, at most 60 characters.
        ("an escape sequence in TERM", {"TERM": "\x1b]0;INJECTED\x07\x1b[2J"}, True,
         "\\x1B]0;INJECTED\\x07\\x1B[2J"),
        ("a line end in TERM", {"TERM": "xterm\n"}, True, "xterm\\x0A"),
        ("a long TERM", {"TERM": "x" * 5000}, True, "x" * 60 + "\u2026"),
        # The pictures are UTF-8: a locale of another character set is refused, with the way out.
        ("a locale that is not UTF-8", {"LC_ALL": "C"}, True, "not LC_ALL=C, whose character "
         "set is ANSI_X3.4-1968; start it as LC_ALL=C.UTF-8 glyphdemo --terminal"),
        ("LC_CTYPE before LANG", {"LC_ALL": None, "LC_CTYPE": "POSIX", "LANG": "C.UTF-8"}, True,
         "not LC_CTYPE=POSIX"),
        ("no locale", {"LC_ALL": None, "LC_CTYPE": None, "LANG": None}, True, "none is set"),
        ("a locale not installed", {"LC_ALL": "xx_YY.UTF-8"}, True,
         "LC_ALL=xx_YY.UTF-8 is not installed here"),
        ("an escape sequence in LANG", {"LC_ALL": None, "LC_CTYPE": None, "LANG": "\x1b[2J"},
         True, "LANG=\\x1B[2J"),
    ]
    for name, env, stdin_tty, word in cases:
        term = Terminal(binary, env=env, stdin_tty=stdin_tty)
        try:
            code = term.wait()
            err = term.process.stderr.read().decode()
            check(code == 2, "%s: exit code %s, expected 2" % (name, code))
            check(err.count("\n") == 1 and word in err and "\x1b" not in err,
                  "%s: message %r" % (name, err))
            time.sleep(0.1)
            check(term.bytes() == b"", "%s: wrote to the terminal: %r" % (name, term.bytes()[:60]))
            check(term.stty() == term.before, "%s: stty -a changed" % name)
        finally:
            term.close()


def main():
    binary = th.binary_from_arguments(__doc__.strip().split("\n\n")[1], ("stty",))
    if pyte is None:
        print("skipped: pyte not installed")
        return th.SKIP
    dumps = th.headless_walk(binary, th.WALK[:1])
    introduction(binary, dumps)
    console_without_alternate_screen(binary, dumps)
    graphics_as_answered(binary)
    for number, expect in ((signal.SIGTERM, 143), (signal.SIGHUP, 129), (signal.SIGQUIT, 131)):
        by_signal(binary, number, expect)
    key_after_end(binary)
    escape_is_quick(binary)
    terminal_gone(binary)
    stalled_output(binary)
    error_paths(binary)
    return th.outcome()


if __name__ == "__main__":
    sys.exit(main())
