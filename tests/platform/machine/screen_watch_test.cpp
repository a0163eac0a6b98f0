// The one question front-ends ask: has what the screen shows changed, and in which cells.
#include <gtest/gtest.h>

#include <vector>

#include "platform/host/screen.h"
#include "platform/machine/machine.h"
#include "platform/seam/seam.h"
#include "tests/support/interrupt_helpers.h"
#include "tests/support/machine_fixture.h"

namespace {

using pc::CellRect;

class ScreenWatchTest : public test::MachineTest {
  protected:
    static void PokeCell(int row, int column, uint8_t code) {
        pc::PokeByte(0xB800, static_cast<uint16_t>((row * 80 + column) * 2), code);
    }
};

// A change undone before the question is no change; one kept names its cell.
TEST_F(ScreenWatchTest, TextChangesAreNetAndNameTheirCells) {
    pc::ScreenWatch screen(m());
    PokeCell(3, 5, 'A');
    PokeCell(3, 5, ' ');  // back to the blank it held
    EXPECT_FALSE(screen.Changed().changed);

    PokeCell(3, 5, 'A');
    PokeCell(3, 6, 'B');
    PokeCell(20, 79, 'C');
    const pc::ScreenChange change = screen.Changed();
    EXPECT_TRUE(change.changed);
    EXPECT_FALSE(change.whole);
    EXPECT_EQ(change.cells, (std::vector<CellRect>{{5, 3, 2, 1}, {79, 20, 1, 1}}));
    EXPECT_FALSE(screen.Changed().changed) << "asked again with nothing new";
}

TEST_F(ScreenWatchTest, CursorMovedAwayAndBackIsNoChange) {
    pc::ScreenWatch screen(m());
    test::Raise(0x10, 0x0200, 0, 0, 0x0A0A);  // row 10, column 10
    test::Raise(0x10, 0x0200, 0, 0, 0x0000);
    EXPECT_FALSE(screen.Changed().changed);
    test::Raise(0x10, 0x0200, 0, 0, 0x0102);
    EXPECT_EQ(screen.Changed().cells, (std::vector<CellRect>{{0, 0, 1, 1}, {2, 1, 1, 1}}))
        << "the cell it left and the cell it went to";
}

TEST_F(ScreenWatchTest, MouseCursorNamesTheCellsItLeftAndEntered) {
    test::Raise(0x33, 0x0000);
    test::Raise(0x33, 0x0001);
    pc::ScreenWatch screen(m());
    m().mouse().MoveTo(m(), 8 * 10 + 3, 8 * 4);  // within row 4 column 10
    m().mouse().MoveTo(m(), 8 * 2, 8 * 2);
    const pc::ScreenChange change = screen.Changed();
    // Reset centres the mouse at (320, 100): row 12, column 40.
    EXPECT_EQ(change.cells, (std::vector<CellRect>{{2, 2, 1, 1}, {40, 12, 1, 1}}));
    m().mouse().MoveTo(m(), 8 * 2 + 7, 8 * 2 + 7);
    EXPECT_FALSE(screen.Changed().changed) << "moved within its cell";
}

TEST_F(ScreenWatchTest, GlyphsAndModeChangeTheWholeScreen) {
    pc::ScreenWatch screen(m());
    m().adapter().WritableGlyph(0, 'A');  // taken to write, left as it was
    EXPECT_FALSE(screen.Changed().changed);
    m().adapter().WritableGlyph(0, 'A')[3] ^= 0xFF;
    EXPECT_TRUE(screen.Changed().whole);
    test::Raise(0x10, 0x0010);
    EXPECT_TRUE(screen.Changed().whole);
}

// Every block of the character generator counts, one written before the watch started as much
// as one first written after, and one a reset blanked.
TEST_F(ScreenWatchTest, AGlyphChangedInAnyBlockChangesTheWholeScreen) {
    // Blocks that the start leaves blank (the mode set loads block 0).
    constexpr struct { int block, other; } kCases[] = {{1, 2}, {5, 6}, {7, 3}};
    for (const auto [block, other] : kCases) {
        SCOPED_TRACE(block);
        m().adapter().WritableGlyph(block, 'A')[2] = 0x55;
        pc::ScreenWatch screen(m());
        m().adapter().WritableGlyph(block, 'A')[2] = 0;
        EXPECT_TRUE(screen.Changed().whole) << "blank again";
        m().adapter().WritableGlyph(other, 'B')[4] = 0x66;
        EXPECT_TRUE(screen.Changed().whole) << "first written since the watch started";
        m().Reset();
        EXPECT_TRUE(screen.Changed().whole) << "blanked by the reset";
        m().adapter().WritableGlyph(other, 'B');
        EXPECT_FALSE(screen.Changed().changed) << "taken to write, left blank";
    }
}

TEST_F(ScreenWatchTest, PlaneWritesNameTheCellsOfTheirBytes) {
    test::Raise(0x10, 0x0010);
    pc::ScreenWatch screen(m());
    pc::PokeByte(0xA000, 14 * 80 * 3 + 80 * 13 + 7, 0xFF);  // row 3 line 13, byte 7
    pc::PokeByte(0xA000, 0, 0x01);
    pc::PokeByte(0xA000, 0, 0x00);
    const pc::ScreenChange change = screen.Changed();
    EXPECT_TRUE(change.changed);
    EXPECT_EQ(change.cells, (std::vector<CellRect>{{7, 3, 1, 1}}));
    EXPECT_FALSE(screen.Changed().changed);
}

// A line is compared sixteen bytes at a time: a change in either half of a piece, at the line's
// ends, or in two pieces at once names exactly its cells.
TEST_F(ScreenWatchTest, PlaneWritesAreFoundAtEveryPlaceOfALine) {
    test::Raise(0x10, 0x0010);
    pc::ScreenWatch screen(m());
    const std::vector<std::vector<int>> cases = {{0},  {7},    {8},          {15},   {16},
                                                 {79}, {7, 8}, {15, 16, 17}, {3, 70}};
    for (const std::vector<int>& bytes : cases) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        for (const int x : bytes) pc::PokeByte(0xA000, static_cast<uint16_t>(80 * 20 + x), 0xA5);
        std::vector<CellRect> want;
        for (const int x : bytes) {
            if (!want.empty() && want.back().column + want.back().columns == x) {
                ++want.back().columns;
            } else {
                want.push_back({x, 1, 1, 1});
            }
        }
        EXPECT_EQ(screen.Changed().cells, want);
        for (const int x : bytes) pc::PokeByte(0xA000, static_cast<uint16_t>(80 * 20 + x), 0x00);
        EXPECT_EQ(screen.Changed().cells, want) << "put back";
    }
}

// Lines are passed over in groups: a write on either edge of a group, or on the picture's last
// line, is found all the same.
TEST_F(ScreenWatchTest, PlaneWritesAreFoundOnEveryLineOfAGroup) {
    test::Raise(0x10, 0x0010);
    pc::ScreenWatch screen(m());
    for (const int line : {15, 16, 31, 349}) {
        SCOPED_TRACE(line);
        pc::PokeByte(0xA000, static_cast<uint16_t>(80 * line + 40), 0x5A);
        EXPECT_EQ(screen.Changed().cells, (std::vector<CellRect>{{40, line / 14, 1, 1}}));
    }
}

// Each watch keeps its own copy: one asking does not hide a change from another.
TEST_F(ScreenWatchTest, WatchesAreIndependent) {
    pc::ScreenWatch first(m());
    pc::ScreenWatch second(m());
    PokeCell(0, 0, 'X');
    EXPECT_TRUE(first.Changed().changed);
    EXPECT_TRUE(second.Changed().changed);
}

}  // namespace
