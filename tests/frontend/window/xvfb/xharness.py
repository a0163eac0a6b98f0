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


def binary_from_arguments(usage, tools=()):
    """The glyphdemo binary named on the command line, or the exit code to leave with: 2 for a
    wrong command line, SKIP when a tool the tests need (those of TOOLS and `tools`) is
    missing."""
    if len(sys.argv) != 2:
        print(usage)
        return None, 2
    missing = missing_tools() + [tool for tool in tools if shutil.which(tool) is None]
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
    """A PNG without interlacing, palette (1, 2, 4 or 8 bits) or 8-bit RGB(A): what glyphdemo
    writes."""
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
    depths = (1, 2, 4, 8) if colour_type == 3 else (8,)
    if depth not in depths or interlace != 0 or colour_type not in (2, 3, 6):
        raise ValueError("%s: unsupported PNG (depth %s, colour type %s)" %
                         (path, depth, colour_type))
    # Filters work on whole bytes: a pixel of less than a byte counts as one.
    channels = {2: 3, 3: 1, 6: 4}[colour_type]
    raw = zlib.decompress(idat)
    stride = (width * channels * depth + 7) // 8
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
            per_byte, mask = 8 // depth, (1 << depth) - 1
            pixels.extend(palette[line[x // per_byte] >> (8 - depth * (x % per_byte + 1)) & mask]
                          for x in range(width))
        else:
            pixels.extend(line[i] << 16 | line[i + 1] << 8 | line[i + 2]
                          for i in range(0, stride, channels))
    return Image(width, height, pixels)


def _lzw_decode(data, min_size):
    clear, end = 1 << min_size, (1 << min_size) + 1
    table = [bytes([i]) for i in range(clear)] + [b"", b""]
    size, previous, out, at, bits = min_size + 1, None, bytearray(), 0, len(data) * 8
    data = bytes(data) + b"\0\0\0"
    while at + size <= bits:
        code = (int.from_bytes(data[at // 8:at // 8 + 3], "little") >> (at % 8)) & ((1 << size) - 1)
        at += size
        if code == clear:
            table, size, previous = table[:end + 1], min_size + 1, None
            continue
        if code == end:
            break
        if previous is None:
            entry = table[code]
        else:
            entry = table[code] if code < len(table) else previous + previous[:1]
            if len(table) < 4096:
                table.append(previous + entry[:1])
        out += entry
        previous = entry
        if len(table) == 1 << size and size < 12:
            size += 1
    return out


def read_gif(path):
    """The frames of a GIF as a player shows them, each the whole screen as an Image, with its
    delay in hundredths of a second. Enough of the format for what glyphdemo writes: colour
    tables, graphic control blocks (delay, disposal), no interlacing."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:6] not in (b"GIF87a", b"GIF89a"):
        raise ValueError(path + ": not a GIF")
    width, height, packed = struct.unpack("<HHB", data[6:11])
    pos = 13

    def colour_table(packed, pos):
        count = 2 << (packed & 7)
        raw = data[pos:pos + 3 * count]
        return [raw[i] << 16 | raw[i + 1] << 8 | raw[i + 2] for i in range(0, len(raw), 3)], \
            pos + 3 * count

    def sub_blocks(pos):
        body = bytearray()
        while data[pos] != 0:
            body += data[pos + 1:pos + 1 + data[pos]]
            pos += 1 + data[pos]
        return body, pos + 1

    global_table = None
    if packed & 0x80:
        global_table, pos = colour_table(packed, pos)
    screen = [0] * (width * height)
    frames, delay, disposal, previous = [], 0, 0, None
    while pos < len(data):
        kind = data[pos]
        if kind == 0x3B:
            break
        if kind == 0x21:
            label = data[pos + 1]
            body, pos = sub_blocks(pos + 2)
            if label == 0xF9:
                disposal, delay = (body[0] >> 2) & 7, body[1] | body[2] << 8
            continue
        if kind != 0x2C:
            raise ValueError("%s: unexpected block %02x at %d" % (path, kind, pos))
        left, top, w, h, packed = struct.unpack("<HHHHB", data[pos + 1:pos + 10])
        pos += 10
        table = global_table
        if packed & 0x80:
            table, pos = colour_table(packed, pos)
        if packed & 0x40:
            raise ValueError(path + ": interlaced frames are not read here")
        min_size = data[pos]
        body, pos = sub_blocks(pos + 1)
        indices = _lzw_decode(body, min_size)
        if previous is not None and previous[0] == 2:  # the frame before is cleared away
            _, pl, pt, pw, ph = previous
            for y in range(pt, pt + ph):
                screen[y * width + pl:y * width + pl + pw] = [0] * pw
        for y in range(h):
            row = indices[y * w:(y + 1) * w]
            screen[(top + y) * width + left:(top + y) * width + left + w] = [table[i] for i in row]
        frames.append((Image(width, height, list(screen)), delay))
        previous = (disposal, left, top, w, h)
        delay, disposal = 0, 0
    return frames


def parse_xwd(data):
    fields = struct.unpack(">25I", data[:100])
    (header_size, _version, _format, _depth, width, height, _xoffset, byte_order, _unit,
     _bit_order, _pad, bits_per_pixel, bytes_per_line, _visual, red_mask, green_mask, blue_mask,
     _bits_rgb, _entries, ncolours) = fields[:20]
    if bits_per_pixel not in (24, 32):
        raise ValueError("xwd: %d bits a pixel, expected 24 or 32" % bits_per_pixel)
    offset = header_size + ncolours * 12
    words = array.array("I")
    if bits_per_pixel == 32:
        words.frombytes(data[offset:offset + height * bytes_per_line])
        if (byte_order == 0) != (sys.byteorder == "little"):
            words.byteswap()
    else:  # three bytes a pixel, as some servers keep depth 24; rows padded to bytes_per_line
        packed = bytearray()
        for y in range(height):
            row = data[offset + y * bytes_per_line:offset + y * bytes_per_line + 3 * width]
            padded = bytearray(4 * width)
            if byte_order == 0:  # least significant byte first
                padded[0::4], padded[1::4], padded[2::4] = row[0::3], row[1::3], row[2::3]
            else:
                padded[0::4], padded[1::4], padded[2::4] = row[2::3], row[1::3], row[0::3]
            packed += padded
        words.frombytes(bytes(packed))
        if sys.byteorder != "little":
            words.byteswap()
        bytes_per_line = 4 * width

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
    """Just enough of the X protocol to send a window the message that its close box sends, and
    to put up a panel that takes a strip of the screen as desktop panels do."""

    def __init__(self, display_number):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect("/tmp/.X11-unix/X%d" % display_number)
        self.sock.sendall(struct.pack("<BxHHHHxx", ord("l"), 11, 0, 0, 0))
        head = self._read(8)
        if head[0] != 1:
            raise RuntimeError("X server refused the connection")
        setup = self._read(struct.unpack("<H", head[6:8])[0] * 4)
        self.id_base, self.id_mask = struct.unpack("<II", setup[4:12])
        vendor_length, formats = struct.unpack("<H", setup[16:18])[0], setup[21]
        screen = 32 + (vendor_length + 3) // 4 * 4 + 8 * formats
        self.root = struct.unpack("<I", setup[screen:screen + 4])[0]
        self.next_id = 1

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

    def change_property(self, window, name, kind, values):
        data = struct.pack("<%di" % len(values), *values)
        self.sock.sendall(struct.pack("<BBHIIIBxxxI", 18, 0, 6 + len(values), window,
                                      self.intern_atom(name), kind, 32, len(values)) + data)

    def create_panel(self, x, y, width, height, strut):
        """A mapped dock window at (x, y) that keeps `strut` (left, right, top, bottom, then the
        eight start and end coordinates of _NET_WM_STRUT_PARTIAL) free of other windows."""
        window = self.id_base | (self.next_id & self.id_mask)
        self.next_id += 1
        # CreateWindow: InputOutput, parent's depth and visual, a black background pixel.
        self.sock.sendall(struct.pack("<BBHIIhhHHHHIII", 1, 0, 9, window, self.root, x, y,
                                      width, height, 0, 1, 0, 0x2, 0))
        atom, cardinal, size_hints = 4, 6, 41
        # WM_NORMAL_HINTS: the place and size are the user's (USPosition, USSize), so the window
        # manager leaves them as they are.
        self.change_property(window, "WM_NORMAL_HINTS", size_hints,
                             [1 | 2 | 4 | 8, x, y, width, height] + [0] * 13)
        self.change_property(window, "_NET_WM_WINDOW_TYPE", atom,
                             [self.intern_atom("_NET_WM_WINDOW_TYPE_DOCK")])
        self.change_property(window, "_NET_WM_STRUT_PARTIAL", cardinal, strut)
        self.change_property(window, "_NET_WM_STRUT", cardinal, strut[:4])
        self.sock.sendall(struct.pack("<BxHI", 8, 2, window))  # MapWindow
        self.sock.sendall(struct.pack("<BxH", 43, 1))  # GetInputFocus: wait until it is done
        self._reply()
        return window

    def origin(self, window):
        """Where the window's top-left pixel is on the screen (TranslateCoordinates)."""
        self.sock.sendall(struct.pack("<BxHIIhh", 40, 4, window, self.root, 0, 0))
        reply = self._reply()
        return struct.unpack("<hh", reply[12:16])

    def frame_extents(self, window):
        """_NET_FRAME_EXTENTS (left, right, top, bottom) that the window manager set, or None."""
        atom = self.intern_atom("_NET_FRAME_EXTENTS")
        self.sock.sendall(struct.pack("<BBHIIIII", 20, 0, 6, window, atom, 6, 0, 4))
        reply = self._reply()
        length = struct.unpack("<I", reply[16:20])[0]
        return struct.unpack("<4I", reply[32:48]) if length == 4 else None

    def property_cardinals(self, window, name, longest=1 << 20):
        """The 32-bit values of the window's property `name` (of any type), or []."""
        atom = self.intern_atom(name)
        self.sock.sendall(struct.pack("<BBHIIIII", 20, 0, 6, window, atom, 0, 0, longest))
        reply = self._reply()
        kind, length = reply[1], struct.unpack("<I", reply[16:20])[0]
        if kind != 32:
            return []
        return list(struct.unpack("<%dI" % length, reply[32:32 + 4 * length]))

    def pointer_visible(self):
        """Whether the pointer's current image has a pixel that is not fully transparent (the
        XFIXES extension's GetCursorImage)."""
        name = b"XFIXES"
        self.sock.sendall(struct.pack("<BxHH2x", 98, 2 + (len(name) + 3) // 4, len(name)) +
                          name + b"\0" * ((4 - len(name) % 4) % 4))
        reply = self._reply()
        present, opcode = reply[8], reply[9]
        if not present:
            raise RuntimeError("the X server has no XFIXES")
        self.sock.sendall(struct.pack("<BBHII", opcode, 0, 3, 5, 0))  # QueryVersion 5.0
        self._reply()
        self.sock.sendall(struct.pack("<BBH", opcode, 4, 1))  # GetCursorImage
        reply = self._reply()
        width, height = struct.unpack("<HH", reply[12:16])
        pixels = struct.unpack("<%dI" % (width * height), reply[32:32 + 4 * width * height])
        return any(p >> 24 for p in pixels)

    def close(self):
        self.sock.close()


def stop_process(process):
    """Asks a helper process (a server, a window manager) to end; kills it after 5 s."""
    process.terminate()
    try:
        process.wait(5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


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
        stop_process(self.process)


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
        for name, value in (env or {}).items():  # None takes a variable away
            if value is None:
                environment.pop(name, None)
            else:
                environment[name] = value
        self.env = environment
        # No terminal on any stream, as from a desktop menu.
        self.process = subprocess.Popen([binary] + list(args), cwd=cwd, env=environment,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE)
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


class Desktop:
    """A virtual X server with a window manager (openbox) and a panel along the bottom, as a
    desktop has; stop() ends them all. The X connection stays open: it holds the panel."""

    def __init__(self, width, height, panel=30):
        self.xvfb = Xvfb(width, height)
        self.display = self.xvfb.display
        self.number = self.xvfb.number
        self.manager = subprocess.Popen(["openbox"], env=dict(os.environ, DISPLAY=self.display),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(0.5)
        self.connection = X11Connection(self.number)
        self.panel = (0, height - panel, width, panel)
        self.connection.create_panel(0, height - panel, width, panel,
                                     [0, 0, 0, panel, 0, 0, 0, 0, 0, 0, 0, width - 1])
        time.sleep(0.3)

    def stop(self):
        self.connection.close()
        stop_process(self.manager)
        self.xvfb.stop()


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
