// The cursor glyphs and their load into the character generator.
#include "mouse/cursor_glyphs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "display/strings.h"
#include "mouse/char_set.h"
#include "platform/host/frame.h"
#include "platform/host/scanout.h"
#include "platform/machine/machine.h"
#include "platform/seam/seam.h"
#include "tests/support/console_helpers.h"
#include "tests/support/machine_fixture.h"

namespace {

// Follows the cursor shapes from their table into the character generator and on to the screen.
// The table holds codes 224 to 253 at 16 lines each, so 30 * 16 = 480 bytes. The tests spot-check
// the table, record the two BIOS calls that load it, compare glyph memory before and after, and
// last read the shapes back from a scanned-out frame.
static_assert(sizeof demo::CursorGlyphs == 480);

class CursorGlyphsTest : public test::MachineTest {
  protected:
    // Copies the shape out of block 0, so a snapshot taken before a load still holds the old lines
    // after it.
    std::vector<uint8_t> Glyph(int code, int lines = 16) {
        const uint8_t* glyph = m().adapter().glyph(0, code);
        return std::vector<uint8_t>(glyph, glyph + lines);
    }
    // The code must lie in 224 to 253, as nothing here checks it. Code 235 starts at byte (235 -
    // 224) * 16 = 176.
    static std::vector<uint8_t> TableGlyph(int code) {
        const uint8_t* glyph = demo::CursorGlyphs + (code - 224) * 16;
        return std::vector<uint8_t>(glyph, glyph + 16);
    }
};

TEST_F(CursorGlyphsTest, TableEndsWithTheLastLineOfCode253) {
    EXPECT_EQ(TableGlyph(224),
              (std::vector<uint8_t>{0x00, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE, 0xFF, 0xFD,
                                    0xFC, 0xDC, 0x9C, 0x0E, 0x0E, 0x00}));
    EXPECT_EQ(TableGlyph(235)[0], 0x7C);
    // Code 253 is the thirtieth glyph and starts at 29 * 16 = 464, which is 479 - 15.
    EXPECT_EQ(demo::CursorGlyphs[479 - 15], 0x00);  // 253 starts with an empty line
    EXPECT_EQ(demo::CursorGlyphs[479 - 14], 0xFF);
    EXPECT_EQ(demo::CursorGlyphs[479 - 1], 0xFF);
    EXPECT_EQ(demo::CursorGlyphs[479], 0x00);
}

TEST_F(CursorGlyphsTest, LoadMakesTwoVideoBiosCallsWithTheTableInTheDataSegment) {
    std::vector<pc::Registers> calls;
    // The registers are copied on entry, and returning false lets the call go on to the BIOS, so
    // the load still happens.
    m().HookInterrupt(0x10, [&calls](pc::Registers& regs) {
        calls.push_back(regs);
        return false;
    });
    demo::LoadCursorGlyphs();
    ASSERT_EQ(calls.size(), 2u);
    const pc::Registers& load = calls[0];
    EXPECT_EQ(load.ax, 0x1100);
    EXPECT_EQ(load.es, demo::DataSegment());
    EXPECT_EQ(load.cx, 30);
    EXPECT_EQ(load.dx, 224);
    EXPECT_EQ(load.bh(), 16);
    EXPECT_EQ(load.bl(), 0);
    // Reads the table as the BIOS would, through ES:BP in the machine's memory, to show that the
    // bytes there are those of the host array.
    for (int i = 0; i < 480; ++i) {
        ASSERT_EQ(m().ReadByte(load.es, static_cast<uint16_t>(load.bp + i)), demo::CursorGlyphs[i])
            << "byte " << i;
    }
    EXPECT_EQ(calls[1].ax, 0x1103);
    EXPECT_EQ(calls[1].bl(), 0);
}

TEST_F(CursorGlyphsTest, LoadReplacesCodes224To253AndNothingElse) {
    // Starting from a nonzero map gives the last check its meaning: only the load can have brought
    // it to 0.
    m().adapter().sequencer.character_map = 0x05;  // some other block shown
    // The neighbours on both sides show a load that starts too early or runs too long. Code 0 is
    // where a code counted past 255 in eight bits would land.
    const std::vector<uint8_t> before_223 = Glyph(223), before_254 = Glyph(254),
                               before_255 = Glyph(255), before_0 = Glyph(0);
    demo::LoadCursorGlyphs();
    for (int code = 224; code <= 253; ++code) EXPECT_EQ(Glyph(code), TableGlyph(code)) << code;
    EXPECT_EQ(Glyph(223), before_223);
    EXPECT_EQ(Glyph(254), before_254);
    EXPECT_EQ(Glyph(255), before_255);
    EXPECT_EQ(Glyph(0), before_0);
    EXPECT_EQ(m().adapter().sequencer.character_map, 0);
}

TEST_F(CursorGlyphsTest, LoadCharSetTakesAnyTableAndBlock) {
    const uint8_t table[2 * 3] = {1, 2, 3, 4, 5, 6};
    const uint16_t segment = demo::DataSegment();
    // LoadCharSet takes a segment and offset, not a pointer, so the local table first needs an
    // offset in the data segment.
    const uint16_t offset = demo::LinkedTableOffset(table, sizeof table);
    // Two glyphs of three lines go to block 1 from code 65 on: bytes 1 to 3 become code 65 and
    // bytes 4 to 6 code 66.
    demo::LoadCharSet(segment, offset, 2, 65, 3, 1);
    EXPECT_EQ(std::vector<uint8_t>(m().adapter().glyph(1, 65), m().adapter().glyph(1, 65) + 3),
              (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(std::vector<uint8_t>(m().adapter().glyph(1, 66), m().adapter().glyph(1, 66) + 3),
              (std::vector<uint8_t>{4, 5, 6}));
}

// A cell written before the load shows the new shape at once, as many lines as the text mode's
// character height: 16 on a VGA, 14 on an EGA (lines 14 and 15 are not shown).
class CursorGlyphsOnScreenTest : public test::MachineTestWithParam<pc::AdapterProfile> {};

TEST_P(CursorGlyphsOnScreenTest, CellWrittenBeforeTheLoadShowsTheGlyph) {
    Use(GetParam());
    const int row = 12, col = 39;  // the centre of the mouse grid
    for (const int code : {235, 224}) {
        // The cell lies at (12 * 80 + 39) * 2 = 1998. Attribute 17h is colour 7 on colour 1, the
        // two colours expected below.
        m().WriteWord(0xB800, static_cast<uint16_t>((row * 80 + col) * 2),
                      static_cast<uint16_t>(0x1700 | code));
        demo::LoadCursorGlyphs();
        pc::Frame frame;
        pc::Scanout(m(), frame);
        const pc::DisplayMode& mode = m().adapter().mode;
        ASSERT_EQ(mode.cell_height, GetParam() == pc::AdapterProfile::Ega ? 14 : 16);
        const uint8_t* glyph = demo::CursorGlyphs + (code - 224) * 16;
        for (int line = 0; line < mode.cell_height; ++line) {
            // Only the eight dots that come from the glyph byte are compared, not any further dot
            // of a wider cell.
            for (int bit = 0; bit < 8; ++bit) {
                const int x = col * mode.cell_width + bit;
                const int y = row * mode.cell_height + line;
                const bool lit = (glyph[line] & (0x80 >> bit)) != 0;
                ASSERT_EQ(frame.pixels[static_cast<size_t>(y * frame.width + x)],
                          pc::PaletteColour(lit ? 7 : 1))
                    << "code " << code << " line " << line << " bit " << bit;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Adapters, CursorGlyphsOnScreenTest,
                         ::testing::Values(pc::AdapterProfile::Vga, pc::AdapterProfile::Ega),
                         [](const ::testing::TestParamInfo<pc::AdapterProfile>& param) {
                             return param.param == pc::AdapterProfile::Vga ? "Vga" : "Ega";
                         });

}  // namespace
