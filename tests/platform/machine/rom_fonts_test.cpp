/*
 * Checks three bitmap fonts by the shapes of their glyphs. The same tests run once for each entry
 * of the font table, with the cell height taken from the parameter. Two counters reduce a glyph to
 * strokes, down a column and across a row, and the line drawing tests compare those counts at the
 * cell edges with what each code should show. Other tests compare whole bytes: blank cells, block
 * fills, and a pairwise search for glyphs that look alike.
 */
#include "platform/machine/rom_fonts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Glyphs lie one after another in code order, `height` bytes each, one byte per pixel row.
struct Font {
    const char* name;
    int height;
    const uint8_t* glyphs;
};

const Font kFonts[] = {
    {"8x8", 8, pc::kRomFont8x8},
    {"8x14", 14, pc::kRomFont8x14},
    {"8x16", 16, pc::kRomFont8x16},
};

class RomFontTest : public testing::TestWithParam<Font> {
  protected:
    // The code selects a block of Height() bytes: in the 8x14 font, code 41h row 2 is byte 65 * 14
    // + 2 = 912. Nothing checks the range, so callers keep row below Height().
    uint8_t Row(int code, int row) const {
        return GetParam().glyphs[code * GetParam().height + row];
    }
    const uint8_t* Glyph(int code) const { return GetParam().glyphs + code * GetParam().height; }
    int Height() const { return GetParam().height; }

    // Runs of ink met walking down one pixel column (bit 7 is the leftmost).
    int RunsDownColumn(int code, int bit) const {
        // A run is counted where ink follows a blank row, so a stroke several rows thick counts
        // once and ink in row 0 starts a run.
        int runs = 0;
        bool inked = false;
        for (int row = 0; row < Height(); ++row) {
            const bool now = (Row(code, row) >> bit) & 1;
            runs += now && !inked;
            inked = now;
        }
        return runs;
    }
    // Runs of ink met walking across one row.
    int RunsAcrossRow(int code, int row) const {
        // The same edge count from left to right: a row of 66h has ink in bits 6-5 and 2-1 and
        // gives 2.
        int runs = 0;
        bool inked = false;
        for (int bit = 7; bit >= 0; --bit) {
            const bool now = (Row(code, row) >> bit) & 1;
            runs += now && !inked;
            inked = now;
        }
        return runs;
    }
};

TEST_P(RomFontTest, BlankCellsAreEmpty) {
    for (int code : {0x00, 0x20, 0xFF}) {
        for (int row = 0; row < Height(); ++row) {
            EXPECT_EQ(Row(code, row), 0) << "code " << code << " row " << row;
        }
    }
}

TEST_P(RomFontTest, BlocksFillTheirPartOfTheCell) {
    // Rows split evenly at 4, 7 or 8, so the lower and upper half blocks meet without a gap or an
    // overlap.
    const int half = Height() / 2;
    for (int row = 0; row < Height(); ++row) {
        const bool lower = row >= half;
        EXPECT_EQ(Row(0xDB, row), 0xFF) << "full block, row " << row;
        EXPECT_EQ(Row(0xDC, row), lower ? 0xFF : 0x00) << "lower half, row " << row;
        EXPECT_EQ(Row(0xDF, row), lower ? 0x00 : 0xFF) << "upper half, row " << row;
        EXPECT_EQ(Row(0xDD, row), 0xF0) << "left half, row " << row;
        EXPECT_EQ(Row(0xDE, row), 0x0F) << "right half, row " << row;
    }
}

TEST_P(RomFontTest, SingleLinesAreOneStroke) {
    int full_rows = 0;
    for (int row = 0; row < Height(); ++row) {
        // A row of the horizontal line is inked from edge to edge or not at all, which joins
        // neighbouring cells; the count after the loop allows one such row.
        const uint8_t across = Row(0xC4, row);
        EXPECT_TRUE(across == 0x00 || across == 0xFF) << "row " << row;
        full_rows += across == 0xFF;
        EXPECT_EQ(Row(0xB3, row), Row(0xB3, 0)) << "the vertical line bends at row " << row;
    }
    EXPECT_EQ(full_rows, 1);
    // Row 0 can stand for the whole glyph here, because the loop has compared every row with it.
    EXPECT_EQ(RunsAcrossRow(0xB3, 0), 1);
    EXPECT_NE(Row(0xB3, 0), 0xFF);
}

// Box pieces reach the edges their arms name, with one stroke for a single line and two for a
// double one. The adapter copies bit 0 of C0h-DFh into a ninth column, so a right arm that stops
// short of bit 0 leaves gaps in every horizontal line drawn with it.
TEST_P(RomFontTest, BoxPiecesReachTheEdgesOfTheirArms) {
    struct Piece {
        int code;
        const char* arms;  // strokes leaving the cell: up, down, left, right
    };
    // clang-format off
    static const Piece kPieces[] = {
        {0xB3, "1100"}, {0xB4, "1110"}, {0xB5, "1120"}, {0xB6, "2210"},  // │┤╡╢
        {0xB7, "0210"}, {0xB8, "0120"}, {0xB9, "2220"}, {0xBA, "2200"},  // ╖╕╣║
        {0xBB, "0220"}, {0xBC, "2020"}, {0xBD, "2010"}, {0xBE, "1020"},  // ╗╝╜╛
        {0xBF, "0110"}, {0xC0, "1001"}, {0xC1, "1011"}, {0xC2, "0111"},  // ┐└┴┬
        {0xC3, "1101"}, {0xC4, "0011"}, {0xC5, "1111"}, {0xC6, "1102"},  // ├─┼╞
        {0xC7, "2201"}, {0xC8, "2002"}, {0xC9, "0202"}, {0xCA, "2022"},  // ╟╚╔╩
        {0xCB, "0222"}, {0xCC, "2202"}, {0xCD, "0022"}, {0xCE, "2222"},  // ╦╠═╬
        {0xCF, "1022"}, {0xD0, "2011"}, {0xD1, "0122"}, {0xD2, "0211"},  // ╧╨╤╥
        {0xD3, "2001"}, {0xD4, "1002"}, {0xD5, "0102"}, {0xD6, "0201"},  // ╙╘╒╓
        {0xD7, "2211"}, {0xD8, "1122"}, {0xD9, "1010"}, {0xDA, "0101"},  // ╫╪┘┌
    };
    // clang-format on
    for (const Piece& piece : kPieces) {
        // The order must match `arms`: top row, bottom row, left column, right column. D5h gives
        // "0102": nothing up, one stroke down, nothing left, two right. One digit is enough, as
        // eight pixels hold at most 4 runs and sixteen rows at most 8.
        const std::string got = {
            static_cast<char>('0' + RunsAcrossRow(piece.code, 0)),
            static_cast<char>('0' + RunsAcrossRow(piece.code, Height() - 1)),
            static_cast<char>('0' + RunsDownColumn(piece.code, 7)),
            static_cast<char>('0' + RunsDownColumn(piece.code, 0)),
        };
        EXPECT_EQ(got, piece.arms) << "code " << std::hex << piece.code;
    }
}

TEST_P(RomFontTest, OnlyTheNinthColumnShapesReachTheRightEdge) {
    for (int code = 0xC0; code <= 0xDF; ++code) {
        // The comparison works both ways: another shape that misses bit 0 fails, and so does one
        // of these two if it reaches it.
        const bool stops_short = code == 0xD9 || code == 0xDD;  // ┘ and the left half block
        EXPECT_EQ(RunsDownColumn(code, 0) == 0, stops_short) << "code " << std::hex << code;
    }
}

TEST_P(RomFontTest, EveryPrintedCharacterHasItsOwnInkedGlyph) {
    // Codes 00h, 20h and FFh are left out as the blank cells. The inner loop starts at a + 1, so
    // each pair is compared once.
    for (int a = 1; a < 0xFF; ++a) {
        if (a == 0x20) continue;
        const uint8_t* glyph = Glyph(a);
        bool inked = false;
        for (int row = 0; row < Height(); ++row) inked = inked || glyph[row] != 0;
        EXPECT_TRUE(inked) << "code " << std::hex << a;
        for (int b = a + 1; b < 0xFF; ++b) {
            EXPECT_NE(std::memcmp(glyph, Glyph(b), Height()), 0)
                << "codes " << std::hex << a << " and " << b << " look the same";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllSizes, RomFontTest, testing::ValuesIn(kFonts),
                         [](const testing::TestParamInfo<Font>& param_info) {
                             // The height alone tells the three fonts apart, giving Font8, Font14
                             // and Font16; a second font of the same height would need a longer
                             // name.
                             return std::string("Font") + std::to_string(param_info.param.height);
                         });

}  // namespace
