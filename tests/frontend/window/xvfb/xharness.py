"""Driving glyphdemo's window on a virtual X server: start Xvfb, find the window, capture what it
shows, press keys and move the mouse with xdotool, close it as a window manager would.

Python standard library only, plus the programs Xvfb, xdotool and xwd.
"""

import array
import os
import shutil
import signal
import socket
import struct
import subprocess
import sys
import time
import zlib

TOOLS = ("Xvfb", "xdotool", "xwd")


def missing_tools():
    return [tool for tool in TOOLS if shutil.which(tool) is None]


# ctest's SKIP_RETURN_CODE for these tests.
SKIP = 77


def binary_from_arguments(usage):
    """The glyphdemo binary named on the command line, or the exit code to leave with: 2 for a
    wrong command line, SKIP when a tool the tests need is missing."""
    if len(sys.argv) != 2:
        print(usage)
        return None, 2
    missing = missing_tools()
    if missing:
        print("skipped: %s not installed" % ", ".join(missing))
        return None, SKIP
    return os.path.abspath(sys.argv[1]), 0


class Image:
    """Pixels as 0xRRGGBB integers, row by row."""

    def __init__(self, width, height, pixels):
        self.width = width
        self.height = height
        self.pixels = pixels

    def at(self, x, y):
        return self.pixels[y * self.width + x]

    def same_as(self, other):
        return (self.width, self.height) == (other.width, other.height) and \
            self.pixels == other.pixels

    def find(self, colour, left=0, top=0, right=None, bottom=None):
        """Bounding box (x0, y0, x1, y1), inclusive, of the pixels of one colour, or None."""
        right = self.width if right is None else right
        bottom = self.height if bottom is None else bottom
        box = None
        for y in range(top, bottom):
            row = self.pixels[y * self.width + left:y * self.width + right]
            if colour not in row:
                continue
            first = row.index(colour)
            last = len(row) - 1 - row[::-1].index(colour)
            x0, x1 = left + first, left + last
            if box is None:
                box = [x0, y, x1, y]
            else:
                box = [min(box[0], x0), box[1], max(box[2], x1), y]
        return tuple(box) if box else None


def read_png(path):
    """An 8-bit PNG, palette or RGB(A), without interlacing: what glyphdemo writes."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG")
    pos, idat, palette = 8, b"", None
    width = height = depth = colour_type = interlace = None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [body[i] << 16 | body[i + 1] << 8 | body[i + 2]
                       for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    if depth != 8 or interlace != 0 or colour_type not in (2, 3, 6):
        raise ValueError("%s: unsupported PNG (depth %s, colour type %s)" %
                         (path, depth, colour_type))
    channels = {2: 3, 3: 1, 6: 4}[colour_type]
    raw = zlib.decompress(idat)
    stride = width * channels
    previous = bytearray(stride)
    pixels = []
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 0xFF
        previous = line
        if colour_type == 3:
            pixels.extend(palette[v] for v in line)
        else:
            pixels.extend(line[i] << 16 | line[i + 1] << 8 | line[i + 2]
                          for i in range(0, stride, channels))
    return Image(width, height, pixels)


def parse_xwd(data):
    fields = struct.unpack(">25I", data[:100])
    (header_size, _version, _format, _depth, width, height, _xoffset, byte_order, _unit,
     _bit_order, _pad, bits_per_pixel, bytes_per_line, _visual, red_mask, green_mask, blue_mask,
     _bits_rgb, _entries, ncolours) = fields[:20]
    if bits_per_pixel != 32:
        raise ValueError("xwd: %d bits a pixel, expected 32" % bits_per_pixel)
    offset = header_size + ncolours * 12
    words = array.array("I")
    words.frombytes(data[offset:offset + height * bytes_per_line])
    if (byte_order == 0) != (sys.byteorder == "little"):
        words.byteswap()

    def shift(mask):
        return (mask & -mask).bit_length() - 1

    rs, gs, bs = shift(red_mask), shift(green_mask), shift(blue_mask)
    per_line = bytes_per_line // 4
    pixels = []
    standard = (red_mask, green_mask, blue_mask) == (0xFF0000, 0xFF00, 0xFF)
    for y in range(height):
        row = words[y * per_line:y * per_line + width]
        if standard:
            pixels.extend(v & 0xFFFFFF for v in row)
        else:
            pixels.extend(((v & red_mask) >> rs) << 16 | ((v & green_mask) >> gs) << 8 |
                          ((v & blue_mask) >> bs) for v in row)
    return Image(width, height, pixels)


class X11Connection:
    """Just enough of the X protocol to send a window the message that its close box sends."""

    def __init__(self, display_number):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect("/tmp/.X11-unix/X%d" % display_number)
        self.sock.sendall(struct.pack("<BxHHHHxx", ord("l"), 11, 0, 0, 0))
        head = self._read(8)
        if head[0] != 1:
            raise RuntimeError("X server refused the connection")
        self._read(struct.unpack("<H", head[6:8])[0] * 4)

    def _read(self, n):
        data = b""
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                raise RuntimeError("X server closed the connection")
            data += chunk
        return data

    def _reply(self):
        reply = self._read(32)
        if reply[0] == 0:
            raise RuntimeError("X error %d" % reply[1])
        if reply[0] == 1:
            extra = struct.unpack("<I", reply[4:8])[0]
            return reply + self._read(extra * 4)
        return self._reply()  # an event: skip it

    def intern_atom(self, name):
        name = name.encode()
        pad = (4 - len(name) % 4) % 4
        self.sock.sendall(struct.pack("<BBHH2x", 16, 0, 2 + (len(name) + pad) // 4, len(name)) +
                          name + b"\0" * pad)
        return struct.unpack("<I", self._reply()[8:12])[0]

    def send_delete_window(self, window):
        protocols = self.intern_atom("WM_PROTOCOLS")
        delete = self.intern_atom("WM_DELETE_WINDOW")
        event = struct.pack("<BBHII5I", 33, 32, 0, window, protocols, delete, 0, 0, 0, 0)
        self.sock.sendall(struct.pack("<BBHII", 25, 0, 11, window, 0) + event)
        self.sock.sendall(struct.pack("<BxH", 43, 1))  # GetInputFocus: wait until it is done
        self._reply()

    def close(self):
        self.sock.close()


class Xvfb:
    def __init__(self, width, height):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx24" % (width, height),
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        with os.fdopen(read, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    raise RuntimeError("Xvfb did not start")
                number += chunk
        self.number = int(number)
        self.display = ":%d" % self.number

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


class Demo:
    """One glyphdemo process with its window."""

    def __init__(self, xvfb, binary, args=(), cwd=None, env=None):
        self.xvfb = xvfb
        environment = dict(os.environ)
        environment.pop("WAYLAND_DISPLAY", None)
        environment.pop("SDL_VIDEODRIVER", None)
        environment["DISPLAY"] = xvfb.display
        # For sanitizer builds: leaks are reported without changing the exit code, and
        # own_leaks() picks out those that glyphdemo's own code made; the system's libraries
        # under the window keep some memory to the end, often in libraries already unloaded.
        suppressions = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan.supp")
        environment["LSAN_OPTIONS"] = ":".join(filter(None, [
            environment.get("LSAN_OPTIONS"), "suppressions=" + suppressions, "exitcode=0",
            "print_suppressions=0"]))
        environment.update(env or {})
        self.env = environment
        self.process = subprocess.Popen([binary] + list(args), cwd=cwd, env=environment,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.window = None
        self.err = None

    def xdotool(self, *args, check=True):
        result = subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env,
                                capture_output=True, text=True, timeout=30)
        if check and result.returncode != 0:
            raise RuntimeError("xdotool %s: %s" % (" ".join(map(str, args)), result.stderr))
        return result.stdout.strip()

    def find_window(self, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError("glyphdemo exited with %d before its window showed: %s" %
                                   (self.process.returncode, self.process.stderr.read().decode()))
            found = self.xdotool("search", "--onlyvisible", "--pid", self.process.pid,
                                 "--name", "^glyphdemo", check=False)
            if found:
                self.window = int(found.split()[0])
                return self.window
            time.sleep(0.05)
        raise RuntimeError("no glyphdemo window within %d s" % timeout)

    def capture(self):
        data = subprocess.run(["xwd", "-silent", "-id", str(self.window)], env=self.env,
                              capture_output=True, check=True, timeout=30).stdout
        return parse_xwd(data)

    def title(self):
        return self.xdotool("getwindowname", self.window)

    def focus(self):
        self.xdotool("windowfocus", "--sync", self.window, check=False)

    def key(self, name):
        self.xdotool("key", "--clearmodifiers", name)

    def move(self, x, y):
        self.xdotool("mousemove", "--window", self.window, x, y)

    def button(self, down, number=1):
        self.xdotool("mousedown" if down else "mouseup", number)

    def close(self):
        connection = X11Connection(self.xvfb.number)
        try:
            connection.send_delete_window(self.window)
        finally:
            connection.close()

    def wait(self, timeout=30):
        code = self.process.wait(timeout)
        if self.err is None:
            self.err = self.process.stderr.read().decode(errors="replace")
        return code

    def own_leaks(self):
        """Leak reports (of a sanitizer build) with a frame in glyphdemo's own sources."""
        source = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
        blocks = (self.err or "").split("\n\n")
        return [b for b in blocks if "leak of" in b and source + os.sep in b]

    def signal(self, number):
        self.process.send_signal(number)

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    def cpu_seconds(self):
        """User and system time the process has used so far."""
        with open("/proc/%d/stat" % self.process.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        ticks = os.sysconf("SC_CLK_TCK")
        return (int(fields[11]) + int(fields[12])) / ticks


def wait_for(condition, timeout=30, interval=0.05):
    """Calls condition() until it returns something true; returns that, or None at the timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            return None
        time.sleep(interval)
