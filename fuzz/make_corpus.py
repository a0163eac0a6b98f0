#!/usr/bin/env python3
"""Writes the seed corpus of each fuzz target into fuzz/corpus/<target>/.

The seeds are the program's own inputs (the three banners, its fonts' shapes, the sample
script) and a few hand-made edge cases, in the input layouts that fuzz/*.cpp describe.
Run from anywhere: python3 fuzz/make_corpus.py
"""
import pathlib
import re
import struct

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent


def w(*values):
    return b"".join(struct.pack("<H", v & 0xFFFF) for v in values)


def write(target, name, data):
    folder = HERE / "corpus" / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


def banner_streams():
    text = (ROOT / "display" / "banner_streams.inc").read_text()
    streams = {}
    for name, body in re.findall(r"constexpr uint8_t (\w+)\[\] = \{(.*?)\};", text, re.S):
        body = re.sub(r"//[^\n]*", "", body)
        streams[name] = bytes(int(v, 16) for v in re.findall(r"0x[0-9A-Fa-f]+", body))
    return streams


def banner_seeds():
    streams = banner_streams()
    rects = {
        "kAdvancedBannerStream": (2, 1, 14, 80),
        "kMouseBannerStream": (2, 8, 14, 72),
        "kGraphicsBannerStream": (2, 6, 14, 75),
    }
    for name, rect in rects.items():
        write("fuzz_banner", name[1:-6].lower(), bytes([0]) + w(*rect) + streams[name])
    advanced = streams["kAdvancedBannerStream"]
    write("fuzz_banner", "advanced-cga", bytes([5]) + w(2, 1, 14, 80) + advanced)
    write("fuzz_banner", "advanced-mono-scanout", bytes([0x81]) + w(2, 1, 14, 80) + advanced)
    # A run that reaches the row's end, a run of 1, and one that overruns its row.
    write("fuzz_banner", "runs", bytes([0]) + w(1, 1, 2, 4) +
          w(0x1A, 4, 0x1741, 0x1A, 1, 0x1742, 0x1A, 9, 0x1743))
    # Count 0 and count 81 end the painting; a stream cut inside a run record.
    write("fuzz_banner", "bad-counts", bytes([0]) + w(1, 1, 1, 80) + w(0x1A, 0, 0x1741))
    write("fuzz_banner", "cut-run", bytes([0]) + w(25, 80, 25, 80) + w(0x1A, 81)[:3])
    # A rectangle off the screen and one upside down.
    write("fuzz_banner", "off-screen", bytes([0]) + w(200, -5, 300, 100) + w(0x1A, 80, 0x1F20) * 4)
    write("fuzz_banner", "upside-down", bytes([0]) + w(14, 80, 2, 1) + w(0x1741) * 8)


def glyph_font(height, count):
    """Glyphs of `height` rows with every row different, so every style has ink to draw."""
    return bytes(((i * 37 + r * 11) | 0x81) & 0xFF for i in range(count) for r in range(height))


def side_write_seeds():
    medieval = glyph_font(14, 95)
    text = b"GLYPHDEMO Text!"
    for style in range(1, 13):
        write("fuzz_side_write", f"style-{style:02d}",
              bytes([0]) + w(100, 160, 14, style, 14, 33, 95) + bytes([len(text)]) + text + medieval)
    rom8 = glyph_font(8, 256)
    write("fuzz_side_write", "rom-8x8", bytes([1]) + w(10, 0, 15, 9, 8, 0, 256) + bytes([5]) +
          b"\x00\x7f\x80\xff " + rom8)
    # Records whose GlyphBytes are shorter and longer than GlyphCount x Height.
    write("fuzz_side_write", "short-glyphs", bytes([0]) + w(0, 0, 4, 10, 14, 33, 95) + bytes([4]) +
          b"~}|{" + medieval[:100])
    write("fuzz_side_write", "long-glyphs", bytes([0]) + w(0, 0, 4, 12, 8, 65, 2) + bytes([3]) +
          b"ABC" + glyph_font(8, 40))
    # Negative and huge fields, points off every edge.
    write("fuzz_side_write", "negative-height", bytes([0]) + w(0, 0, 4, 1, -14, 33, 95) +
          bytes([3]) + b"ABC" + medieval)
    write("fuzz_side_write", "huge-height", bytes([0]) + w(600, 340, 4, 8, 0x7FFF, 0, 0x7FFF) +
          bytes([2]) + b"\x00\x01" + medieval)
    write("fuzz_side_write", "wrapped-codes", bytes([0]) + w(-8, -8, -1, 4, 14, -32768, 0x7FFF) +
          bytes([2]) + b"\xff\x00" + medieval)
    write("fuzz_side_write", "edges", bytes([0]) + w(636, 346, 15, 11, 14, 33, 95) + bytes([4]) +
          b"WXYZ" + medieval)


# Machine operations; the opcodes and operands of fuzz/machine.cpp.
VIDEO, KEYBOARD, MOUSE, DOS = 0, 1, 2, 3


def interrupt(which, ax=0, bx=0, cx=0, dx=0, bp=0, si=0, di=0, flags=0, ds=0, es=0):
    return bytes([0, which]) + w(ax, bx, cx, dx, bp, si, di, flags, ds, es)


def out_word(port_pick, value):
    return bytes([2, port_pick]) + w(value)


def poke_block(segment_pick, offset, data):
    return bytes([8, segment_pick]) + w(offset) + bytes([len(data)]) + data


def machine_seeds():
    PROGRAM = 7  # the program's data segment in the fuzzer's segment list
    # Mode 10h, planar writes in write mode 2, a scanout.
    ops = interrupt(VIDEO, ax=0x0010)
    ops += out_word(2, 0x0205) + out_word(2, 0x0F08)
    ops += bytes([4, 2]) + w(100) + bytes([0x0C]) + bytes([6, 2]) + w(100)
    ops += bytes([12]) + w(3)
    write("fuzz_machine", "planar", bytes([0]) + ops)
    write("fuzz_machine", "planar-png", bytes([0x10]) + ops)
    # A character generator load from the program's data, a font query, the mode's state.
    glyphs = bytes(range(16)) * 2
    ops = poke_block(PROGRAM, 0x0100, glyphs)
    ops += interrupt(VIDEO, ax=0x1100, bx=0x1000, cx=2, dx=0xE0, bp=0x0100, es=0xFFFF)
    ops += interrupt(VIDEO, ax=0x1130, bx=0x0300)
    ops += interrupt(VIDEO, ax=0x1A00) + interrupt(VIDEO, ax=0x1200, bx=0x0010)
    ops += interrupt(VIDEO, ax=0x0F00) + interrupt(VIDEO, ax=0x0E41) + interrupt(VIDEO, ax=0x0601, bx=0x1700, dx=0x184F)
    write("fuzz_machine", "video-bios", bytes([0]) + ops)
    write("fuzz_machine", "video-bios-ega", bytes([2]) + ops)
    # The mouse: reset, show, a text cursor, a move, a press, its state and counters.
    ops = interrupt(MOUSE, ax=0) + interrupt(MOUSE, ax=1)
    ops += interrupt(MOUSE, ax=0x0A, bx=0, cx=0x77FF, dx=0x1EE0)
    ops += bytes([10]) + w(320, 0) + w(96, 0) + bytes([11, 0x80])
    ops += interrupt(MOUSE, ax=3) + interrupt(MOUSE, ax=5) + interrupt(MOUSE, ax=6)
    ops += interrupt(MOUSE, ax=7, cx=600, dx=8) + interrupt(MOUSE, ax=8, cx=-5, dx=1000)
    ops += bytes([12]) + w(0)
    write("fuzz_machine", "mouse", bytes([0]) + ops)
    write("fuzz_machine", "mouse-png", bytes([0x10]) + ops)
    write("fuzz_machine", "no-mouse", bytes([8]) + ops)
    # Keys in and out, the BDA rewritten, a program end, then more work on the final screen.
    ops = bytes([9]) + w(0x1C0D) + interrupt(KEYBOARD, ax=0x0100) + interrupt(KEYBOARD, ax=0)
    ops += interrupt(KEYBOARD, ax=0)  # empty buffer, no host: answers at once
    ops += bytes([4, 1]) + w(0x49) + bytes([0x13]) + bytes([5, 1]) + w(0x85) + w(0)
    ops += interrupt(DOS, ax=0x4C00) + interrupt(DOS, ax=0x0900)
    ops += interrupt(VIDEO, ax=0x0003) + bytes([12]) + w(9)
    write("fuzz_machine", "keys-and-exit", bytes([0]) + ops)
    # Every write mode, rotation and logic function, read mode 1 against a colour, and the
    # registers read back through the index/data pairs.
    ops = interrupt(VIDEO, ax=0x0010)
    for mode in (0x00, 0x01, 0x02, 0x03, 0x08, 0x0B):
        for rotate in (0x00, 0x0B, 0x13, 0x1D):
            ops += out_word(2, mode << 8 | 0x05) + out_word(2, rotate << 8 | 0x03)
            ops += out_word(2, 0x0500) + out_word(2, 0x0F01) + out_word(2, 0x0A02)
            ops += out_word(2, 0x0307) + out_word(0, 0x0902) + out_word(2, 0x5A08)
            ops += bytes([7, 2]) + w(200) + bytes([5, 2]) + w(200) + w(0xC33C)
    for index in range(9):
        ops += bytes([1, 2, index]) + bytes([3, 3]) + bytes([1, 0, index % 5]) + bytes([3, 1])
    for index in (0x0A, 0x0B, 0x0E, 0x0F, 0x10):
        ops += bytes([1, 4, index]) + bytes([3, 5]) + bytes([1, 6, index]) + bytes([3, 7])
    ops += out_word(2, 0x0106) + bytes([12]) + w(0)
    write("fuzz_machine", "write-modes", bytes([0]) + ops)
    # The mouse functions the grid does not use: position, hardware cursor, ratios, threshold,
    # pages, software reset.
    ops = interrupt(MOUSE, ax=0) + interrupt(MOUSE, ax=1) + interrupt(MOUSE, ax=4, cx=700, dx=-3)
    ops += interrupt(MOUSE, ax=0x0A, bx=1, cx=6, dx=7) + interrupt(MOUSE, ax=4, cx=100, dx=50)
    ops += interrupt(MOUSE, ax=0x0F, cx=16, dx=32) + interrupt(MOUSE, ax=0x13, dx=0)
    ops += interrupt(MOUSE, ax=0x13, dx=200) + interrupt(MOUSE, ax=0x1D, bx=1)
    ops += interrupt(MOUSE, ax=0x1E) + interrupt(MOUSE, ax=2) + interrupt(MOUSE, ax=2)
    ops += interrupt(MOUSE, ax=0x21) + interrupt(MOUSE, ax=5, bx=7) + interrupt(MOUSE, ax=0x99)
    ops += interrupt(VIDEO, ax=0x0010) + interrupt(MOUSE, ax=1) + bytes([12]) + w(0)
    write("fuzz_machine", "mouse-functions", bytes([0]) + ops)
    write("fuzz_machine", "mouse-functions-mono", bytes([1]) + ops)

    # Teletype at the screen's end (wrap, scroll, bell, line feed), a pixel read back, the scan
    # lines of the next text mode, block select.
    ops = interrupt(VIDEO, ax=0x0200, dx=0x184F) + interrupt(VIDEO, ax=0x0E41, bx=0x0007)
    ops += interrupt(VIDEO, ax=0x0E07) + interrupt(VIDEO, ax=0x0E0A) + interrupt(VIDEO, ax=0x0E0D)
    ops += interrupt(VIDEO, ax=0x0E08) + interrupt(VIDEO, ax=0x0800) + interrupt(VIDEO, ax=0x0300)
    ops += interrupt(VIDEO, ax=0x1201, bx=0x0030) + interrupt(VIDEO, ax=0x0003)
    ops += interrupt(VIDEO, ax=0x1103, bx=0x0012) + interrupt(VIDEO, ax=0x0110, cx=0x0607)
    ops += interrupt(VIDEO, ax=0x0010) + interrupt(VIDEO, ax=0x0C8F, cx=10, dx=10)
    ops += interrupt(VIDEO, ax=0x0D00, cx=10, dx=10) + interrupt(VIDEO, ax=0x0E42, bx=0x000E)
    ops += interrupt(VIDEO, ax=0x0700, bx=0x0100, cx=0x0000, dx=0x184F) + interrupt(VIDEO, ax=0x0800)
    write("fuzz_machine", "teletype-and-pixels", bytes([0]) + ops)
    write("fuzz_machine", "teletype-and-pixels-ega", bytes([2]) + ops)

    # The CRTC cursor and the sequencer's character map written directly.
    ops = out_word(4, 0x200A) + out_word(4, 0x0F0B) + out_word(4, 0xFF0E) + out_word(4, 0xFF0F)
    ops += out_word(0, 0x3F03) + bytes([1, 8, 0]) + bytes([3, 8])
    write("fuzz_machine", "registers", bytes([0]) + ops)
    write("fuzz_machine", "registers-mono", bytes([1]) + ops)


def script_seeds():
    write("fuzz_script", "sample", (ROOT / "frontend" / "sample.script").read_bytes())
    write("fuzz_script", "every-command",
          b"key a\nkey Enter\nkey F10\nmouse 0 32767\ncell 25 80\npress middle\n"
          b"release right\nwait\nscreenshot a.png\ntext t\nattrs a\nstate s\nglyphs g.psf\n"
          b"inspect 13 40 i.json\n")
    write("fuzz_script", "crlf-comments", b"# c\r\n\tkey #\r\n  \r\nwait\r\n")
    write("fuzz_script", "bad", b"wait\nmouse 1\ncell 0 0\nkey\0x\n")


banner_seeds()
side_write_seeds()
machine_seeds()
script_seeds()
