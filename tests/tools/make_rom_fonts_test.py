#!/usr/bin/env python3
"""The font generator's rules on glyphs worked by hand."""

import os
import sys
import unittest

sys.dont_write_bytecode = True  # nothing left in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools"))
import make_rom_fonts as fonts  # noqa: E402


def glyph(art):
    return bytes(int(r.strip().replace("#", "1").replace(".", "0"), 2) for r in art.split())


def art(data):
    return [format(b, "08b").replace("0", ".").replace("1", "#") for b in data]


# Capital E as the console font draws it, rows 2-11, rows 8 and 9 the same.
E_CONSOLE = glyph("""........ ........ #######. .##..##. .##...#. .##.#... .####...
                     .##.#... .##...#. .##...#. .##..##. #######. ........ ........""")
E_EGA = glyph("""........ ........ #######. .##..##. .##...#. .##.#... .####...
                 .##.#... .##...#. .##..##. #######. ........ ........ ........""")
# g: bowl rows 5-10, descender rows 11-13.
G_CONSOLE = glyph("""........ ........ ........ ........ ........ .###.##. ##..##..
                     ##..##.. ##..##.. ##..##.. .#####.. ....##.. ##..##.. .####...""")
G_EGA = glyph("""........ ........ ........ ........ ........ .###.##. ##..##..
                 ##..##.. ##..##.. .#####.. ....##.. ##..##.. .####... ........""")
# A slash: no two rows alike in rows 2-11; rows 10 and 11 differ in one dot, the fewest.
SLASH_CONSOLE = glyph("""........ ........ ......## .....##. ....##.. ...##... ..##....
                         .##..... ##...... #....... #....... ........ ........ ........""")
SLASH_EGA = glyph("""........ ........ ......## .....##. ....##.. ...##... ..##....
                     .##..... ##...... #....... ........ ........ ........ ........""")
# An X: rows 4-5, 5-6 and 10-11 differ in two dots, the fewest; 5-6 is nearest the middle.
X_CONSOLE = glyph("""........ ........ ##....## .##..##. ..####.. ...##... ..####..
                     .##..##. ##....## .##..##. ..####.. ...##... ........ ........""")
X_EGA = glyph("""........ ........ ##....## .##..##. ..####.. ..####.. .##..##.
                 ##....## .##..##. ..####.. ...##... ........ ........ ........""")


class EgaMetrics(unittest.TestCase):
    def test_glyphs_worked_by_hand(self):
        for name, console, ega in (("E", E_CONSOLE, E_EGA), ("g", G_CONSOLE, G_EGA),
                                   ("/", SLASH_CONSOLE, SLASH_EGA), ("X", X_CONSOLE, X_EGA)):
            with self.subTest(name):
                self.assertEqual(art(fonts.ega_metrics(console)), art(ega))

    def test_capitals_descenders_and_the_empty_row(self):
        e, g = fonts.ega_metrics(E_CONSOLE), fonts.ega_metrics(G_CONSOLE)
        self.assertEqual([r for r in range(14) if e[r]], list(range(2, 11)))
        self.assertEqual([r for r in range(14) if g[r]][-2:], [11, 12])
        self.assertEqual((e[13], g[13]), (0, 0))

    def test_line_drawing_is_left_alone(self):
        cells = [bytes(14)] * 256
        cells[0x45] = E_CONSOLE
        across = bytes(0xFF if r == 7 else 0 for r in range(14))  # the single line of C4h
        full = bytes([0xFF] * 14)
        cells[0xC4], cells[0xDB] = across, full
        shaped = fonts.ega_font(cells)
        self.assertEqual((shaped[0xC4], shaped[0xDB]), (across, full))
        self.assertEqual(shaped[0x45], E_EGA)


class NineDot(unittest.TestCase):
    def test_widening_rules(self):
        for rule, before, after in (("centre", "##...##.", "##....##"),
                                    ("centre", "##.#.##.", "##.##.##"),
                                    ("edges", ".######.", "########"),
                                    ("edges", "...##...", "...##..."),
                                    ("right", "..##....", "...##...")):
            with self.subTest(rule=rule, row=before):
                self.assertEqual(art([fonts.WIDEN[rule](glyph(before)[0])]), [after])

    def test_every_code_has_a_form_and_drawings_keep_the_metrics(self):
        for height in (14, 16):
            for code, data in fonts.build_alternates(height, [bytes(height)] * 256):
                self.assertEqual(len(data), height)
                self.assertNotEqual(code, 0)  # 0 ends the table
        y14 = dict(fonts.build_alternates(14, [bytes(14)] * 256))[0x59]
        self.assertEqual([r for r in range(14) if y14[r]], list(range(2, 11)))


if __name__ == "__main__":
    unittest.main()
