// SideWrite against pixel positions worked out by hand, the glyph test, and records that do
// not keep to the font layout.
#include "render/side_write.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/medieval_font.h"
#include "tests/support/render_support.h"

namespace {

using test::Describe;
using test::Draw;
using test::InkPoints;
using test::MakeFont;
using test::Points;
using test::PointsOfColour;

std::string MedievalBytes() {
    return std::string(reinterpret_cast<const char*>(demo::kMedievalImage),
                       demo::kMedievalImageSize);
}
demo::FontRecord Medieval() {
    return MakeFont(33, 95, 14, MedievalBytes());
}

// "A" is solid ink, "B" has none.
demo::FontRecord SolidFont(int16_t height) {
    return MakeFont(65, 2, height,
                    std::string(static_cast<size_t>(height), '\xFF') +
                        std::string(static_cast<size_t>(height), '\0'));
}

// The ink of a style-9 glyph whose rows go to screen rows top + 1.. and whose byte starts at
// column `left`: what a correct row-byte write gives.
Points UprightGlyph(const std::string& rows, int left, int top) {
    Points points;
    for (size_t r = 0; r < rows.size(); ++r) {
        for (int b = 0; b < 8; ++b) {
            if (static_cast<uint8_t>(rows[r]) & (0x80 >> b)) {
                points.insert({left + b, top + 1 + static_cast<int>(r)});
            }
        }
    }
    return points;
}

class SideWrite : public test::GraphicsTest {
  protected:
    void Clear() { SetBiosMode(0x10); }
};

TEST(StringCodes, CharCodeAtFirstAndLast) {
    const std::string text("a\xFF\0z", 4);
    struct Case {
        int16_t n;
        int16_t code;
    };
    for (const Case& c : {Case{1, 'a'}, Case{2, 255}, Case{3, 0}, Case{4, 'z'}, Case{0, -1},
                          Case{5, -1}, Case{-1, -1}, Case{-32768, -1}}) {
        EXPECT_EQ(demo::CharCodeAt(text, c.n), c.code) << "n " << c.n;
    }
    EXPECT_EQ(demo::CharCodeAt("", 1), -1);
    EXPECT_EQ(demo::FirstCharCode(text), 'a');
    EXPECT_EQ(demo::LastCharCode(text), 'z');
    EXPECT_EQ(demo::FirstCharCode("\x80"), 128);
    EXPECT_EQ(demo::FirstCharCode(""), -1);
    EXPECT_EQ(demo::LastCharCode(""), -1);
}

TEST(StringCodes, TestBitCountsFromTheTopBitOfTheFirstByte) {
    const std::string bits("\x81\x40", 2);
    struct Case {
        int16_t index;
        int16_t bit;
    };
    for (const Case& c : {Case{0, -1}, Case{1, 0}, Case{7, -1}, Case{8, 0}, Case{9, -1},
                          Case{15, 0}, Case{16, 0}, Case{-1, 0}, Case{-32768, 0}}) {
        EXPECT_EQ(demo::TestBit(bits, c.index), c.bit) << "index " << c.index;
    }
    // An index is unsigned: -1 is bit 65535, byte 8191.
    std::string long_text(8192, '\0');
    long_text[8191] = '\x01';
    EXPECT_EQ(demo::TestBit(long_text, -1), -1);
    EXPECT_EQ(demo::TestBit("", 0), 0);
}

// One glyph of two rows: pixels 1 and 2 of row 1 (bit 7 among them), pixel 8 of row 2;
// "A" drawn at (40, 100), so C = 8.
TEST_F(SideWrite, EachStyleOnAHandDrawnGlyph) {
    const demo::FontRecord font = MakeFont(65, 1, 2, "\xC0\x01");
    struct Case {
        int16_t style;
        Points ink;
    };
    // clang-format off
    const Case cases[] = {
        {1,  {{41, 99}, {41, 98}, {42, 92}}},
        {2,  {{41, 100}, {41, 99}, {42, 94}}},
        {3,  {{40, 109}, {41, 109}, {47, 110}}},
        {4,  {{47, 109}, {47, 110}, {46, 116}}},
        {5,  {{47, 108}, {47, 109}, {46, 114}}},
        {6,  {{42, 99}, {43, 99}, {42, 98}, {43, 98}, {44, 92}, {45, 92}}},
        {7,  {{42, 100}, {43, 100}, {42, 99}, {43, 99}, {44, 94}, {45, 94}}},
        {8,  {{42, 109}, {43, 109}, {44, 109}, {45, 109}, {56, 110}, {57, 110}}},
        {9,  {{48, 101}, {49, 101}, {55, 102}}},
        {10, {{48, 101}, {49, 101}, {54, 102}}},
        {11, {{48, 102}, {49, 102}, {48, 103}, {49, 103}, {55, 104}, {55, 105}}},
        {12, {{48, 102}, {49, 102}, {48, 103}, {49, 103}, {54, 104}, {54, 105}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        Clear();
        Draw("A", 40, 100, 13, c.style, font);
        EXPECT_EQ(Describe(InkPoints(m())), Describe(c.ink)) << "style " << c.style;
        EXPECT_EQ(PointsOfColour(m(), 13).size(), c.ink.size()) << "style " << c.style;
        ExpectDefaultWriteState();
    }
}

TEST_F(SideWrite, OtherStylesAndEmptyTextDrawNothing) {
    const demo::FontRecord font = SolidFont(14);
    for (int16_t style : std::vector<int16_t>{0, 13, -1, 32767, -32768})
        Draw("AAAA", 40, 100, 15, style, font);
    for (int16_t style = 1; style <= 12; ++style) Draw("", 40, 100, 15, style, font);
    EXPECT_TRUE(InkPoints(m()).empty());
}

TEST_F(SideWrite, GlyphTestAdmitsTheFontsCodes) {
    struct Case {
        const char* what;
        int16_t height, first, count;
        size_t bytes;  // length of GlyphBytes, all ink
        int code;
        bool drawn;
    };
    const Case cases[] = {
        {"first code", 2, 65, 3, 6, 65, true},
        {"last code", 2, 65, 3, 6, 67, true},
        {"below the first", 2, 65, 3, 6, 64, false},
        {"first + count", 2, 65, 3, 6, 68, false},
        // With a longer string the test lets first + count through: p still lies inside it.
        {"first + count, longer string", 2, 65, 3, 8, 68, true},
        {"inside count, past the string", 2, 65, 10, 6, 68, false},
        {"last glyph of one-row font", 1, 65, 3, 3, 67, false},  // p = L fails p < L
        {"first glyph of one-row font", 1, 65, 3, 3, 65, true},
        {"code 0", 8, 0, 256, 2048, 0, true},
        {"code 255", 8, 0, 256, 2048, 255, true},
    };
    for (const Case& c : cases) {
        Clear();
        const demo::FontRecord font =
            MakeFont(c.first, c.count, c.height, std::string(c.bytes, '\xFF'));
        Draw(std::string(1, static_cast<char>(c.code)), 0, 0, 15, demo::kNormal, font);
        EXPECT_EQ(!InkPoints(m()).empty(), c.drawn) << c.what;
    }
}

TEST_F(SideWrite, CharactersWithoutAGlyphLeaveTheirAdvanceEmpty) {
    const demo::FontRecord font = Medieval();
    const std::string a_rows = MedievalBytes().substr(('A' - 33) * 14, 14);
    // Blank, the shades and the vertical bar have no Medieval glyph.
    Draw("A\xB0\xB3 A", 0, 0, 15, demo::kNormal, font);
    Points expected = UprightGlyph(a_rows, 8, 0);
    const Points fifth = UprightGlyph(a_rows, 40, 0);
    expected.insert(fifth.begin(), fifth.end());
    EXPECT_EQ(Describe(InkPoints(m())), Describe(expected));
}

TEST_F(SideWrite, Style9AtX10FallsOnTheByteBelow) {
    const demo::FontRecord font = Medieval();
    const std::string bytes = MedievalBytes();
    Draw("AB", 10, 0, 15, demo::kNormal, font);
    Points expected = UprightGlyph(bytes.substr(('A' - 33) * 14, 14), 16, 0);
    const Points second = UprightGlyph(bytes.substr(('B' - 33) * 14, 14), 24, 0);
    expected.insert(second.begin(), second.end());
    EXPECT_EQ(Describe(InkPoints(m())), Describe(expected));
}

TEST_F(SideWrite, Style10ShiftsEachRowOneFurtherLeftThanStyle9) {
    const demo::FontRecord font = Medieval();
    Draw("AW", 16, 0, 15, demo::kNormal, font);
    const Points upright = InkPoints(m());
    ASSERT_FALSE(upright.empty());
    Clear();
    Draw("AW", 16, 0, 15, demo::kNormalItalic, font);
    Points expected;
    for (const auto& [x, y] : upright) expected.insert({x - (y - 1), y});  // row r = y here
    EXPECT_EQ(Describe(InkPoints(m())), Describe(expected));
}

TEST_F(SideWrite, Style1ClimbsFromJustAboveY) {
    const demo::FontRecord font = SolidFont(14);
    Draw(std::string(16, 'A'), 0, 160, 15, demo::kSideUp, font);
    Points box;
    for (int x = 1; x <= 14; ++x) {
        for (int y = 32; y <= 159; ++y) box.insert({x, y});
    }
    EXPECT_EQ(InkPoints(m()), box);

    Clear();
    Draw("A" + std::string(15, 'B'), 0, 160, 15, demo::kSideUp, font);
    Points lowest;
    for (int x = 1; x <= 14; ++x) {
        for (int y = 152; y <= 159; ++y) lowest.insert({x, y});
    }
    EXPECT_EQ(InkPoints(m()), lowest) << "the first character is the lowest";
}

TEST_F(SideWrite, Style11DrawsEveryRowTwice) {
    const demo::FontRecord font = SolidFont(14);
    Draw("A", 0, 0, 15, demo::kBig, font);
    Points box;
    for (int x = 8; x <= 15; ++x) {
        for (int y = 2; y <= 29; ++y) box.insert({x, y});
    }
    EXPECT_EQ(InkPoints(m()), box);
}

TEST_F(SideWrite, RowsMissingFromAShortStringAreBlanks) {
    // Four rows declared, two present: rows 3 and 4 come out as 20h, pixel 3.
    const demo::FontRecord font = MakeFont(65, 1, 4, "\xFF\xFF");
    Draw("A", 0, 0, 15, demo::kNormal, font);
    EXPECT_EQ(Describe(InkPoints(m())),
              Describe(UprightGlyph(std::string("\xFF\xFF\x20\x20", 4), 8, 0)));
}

TEST_F(SideWrite, InkOverInkAndBackgroundLeftAlone) {
    const demo::FontRecord font = MakeFont(65, 1, 2, "\xF0\x0F");
    Draw("A", 0, 0, 4, demo::kNormal, font);
    Draw("A", 0, 0, 2, demo::kNormalItalic, font);  // row 1 over row 1; row 2 one pixel left
    // Row 1: pixels 8-11 green over red. Row 2: red 12-15, green 11-14 over it.
    for (int x = 8; x <= 11; ++x) EXPECT_EQ(test::ColourAt(m(), x, 1), 2) << x;
    for (int x = 12; x <= 15; ++x) EXPECT_EQ(test::ColourAt(m(), x, 1), 0) << x;
    for (int x = 11; x <= 14; ++x) EXPECT_EQ(test::ColourAt(m(), x, 2), 2) << x;
    EXPECT_EQ(test::ColourAt(m(), 15, 2), 4);
}

TEST_F(SideWrite, PointsOffTheScreenAreDropped) {
    const demo::FontRecord font = SolidFont(14);
    // The second character of each would wrap onto the next row, or into unseen memory.
    Draw("AA", 624, 0, 15, demo::kNormal, font);
    Draw("AA", 624, 100, 15, demo::kNormalItalic, font);
    Draw("AA", 0, 330, 15, demo::kVertical, font);
    Draw("AA", 0, 335, 15, demo::kBigVertical, font);
    Draw("AA", 0, 8, 15, demo::kSideUp, font);
    for (const auto& [x, y] : InkPoints(m())) {
        ASSERT_TRUE(x >= 600 || x <= 40) << x << "," << y;
    }
    // Nothing of the second characters wrapped to the left edge of the next rows.
    EXPECT_EQ(test::ColourAt(m(), 0, 2), 0);
    EXPECT_EQ(test::ColourAt(m(), 0, 102), 0);
    EXPECT_TRUE(test::PlanesClearFrom(m(), test::kScreenBytes));
}

// Records that break the layout: no byte outside GlyphBytes is read, nothing lands outside the
// screen, and every style still leaves the adapter in its default write state.
TEST_F(SideWrite, HostileRecordsAreSafe) {
    struct Case {
        int16_t height, first, count;
        size_t bytes;
    };
    const Case cases[] = {
        {14, 33, 95, 0},          {14, 33, 95, 10},       {14, 0, 256, 5000},
        {-14, 33, 95, 1330},      {0, 0, 256, 100},       {1, 0, 256, 256},
        {32767, 65, 1, 40000},    {-32768, 0, 256, 1000}, {14, -32768, 32767, 3584},
        {14, 32767, 32767, 3584}, {8, 0, -1, 2048},       {8, 200, -32768, 2048},
        {300, -200, 300, 90000},
    };
    std::string every_code;
    for (int code = 0; code < 256; ++code) every_code += static_cast<char>(code);
    const int16_t positions[][2] = {
        {0, 0}, {630, 340}, {-32768, -32768}, {32767, 32767}, {-8, 100}};
    for (const Case& c : cases) {
        std::string bytes(c.bytes, '\0');
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 37 + 11);
        const demo::FontRecord font = MakeFont(c.first, c.count, c.height, bytes);
        const std::string text = c.height > 100 || c.height < -100 ? "A\x01" : every_code;
        for (int16_t style = -1; style <= 13; ++style) {
            for (const auto& at : positions) Draw(text, at[0], at[1], 15, style, font);
            ExpectDefaultWriteState();
        }
        EXPECT_TRUE(test::PlanesClearFrom(m(), test::kScreenBytes))
            << "height " << c.height << " first " << c.first << " count " << c.count;
    }
}

}  // namespace
