/*
 * Tests the painter that decodes run-length coded text pictures into video memory, and the three
 * banners coded that way. The banners are checked twice: painted and compared cell by cell with
 * pictures read from a text file, and as raw streams split into items to check the coding rules.
 * Short hand-made streams then fix what the painter does at its limits, such as cut-off input or
 * bad counts. Last, random rectangles and bytes check that it writes inside the rectangle and the
 * text memory only.
 */
#include "display/screen_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "display/console.h"
#include "platform/host/machine_handle.h"
#include "tests/support/console_helpers.h"
#include "tests/support/machine_fixture.h"

namespace {

using test::Cell;
using test::CellOffset;
using test::Cursor;
using test::CursorOf;

// Foreground 7 on background 1, the one attribute expected in all banner cells.
constexpr uint16_t kBannerAttribute = 0x17;

// ---- The pictures of the banners (tests/data/banners.txt) ----

struct Picture {
    // Screen rows and columns counted from 1; bottom and right belong to the rectangle.
    int top = 0, left = 0, bottom = 0, right = 0;
    std::vector<std::vector<uint8_t>> rows;  // code page 437, one vector per screen row
};

// The code page 437 code that the text dump shows as `point`; 0 for any other.
uint8_t Cp437(int point) {
    // Code 0 is left out of the search so that 0 can mean "not found". If two codes looked alike
    // in the dump, the lower one would be returned.
    for (int code = 1; code < 256; ++code) {
        const std::vector<int> picture =
            test::CodePoints(front::Cp437ToUtf8(static_cast<uint8_t>(code)));
        if (picture.size() == 1 && picture[0] == point) return static_cast<uint8_t>(code);
    }
    return 0;
}

// A picture is a header line with its name, top, left, bottom and right, followed by one line per
// screen row. Comment and empty lines are skipped between pictures only; within one, an empty line
// is a row without characters, and a line may be shorter than the rectangle is wide.
std::map<std::string, Picture> LoadPictures() {
    std::map<std::string, Picture> pictures;
    std::ifstream file(std::string(GLYPHDEMO_TEST_DATA) + "/banners.txt");
    EXPECT_TRUE(file) << "tests/data/banners.txt missing";
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream header(line);
        std::string name;
        Picture p;
        header >> name >> p.top >> p.left >> p.bottom >> p.right;
        // The row is tested before a line is read. The other way round, the loop would swallow the
        // line after the picture, which may be the next header.
        for (int row = p.top; row <= p.bottom && std::getline(file, line); ++row) {
            std::vector<uint8_t> cells;
            for (const int point : test::CodePoints(line)) {
                const uint8_t code = Cp437(point);
                // An unknown character is reported but still stored as 0, so that those after it
                // keep their columns.
                EXPECT_NE(code, 0) << name << ": character U+" << std::hex << point;
                cells.push_back(code);
            }
            p.rows.push_back(cells);
        }
        pictures[name] = p;
    }
    return pictures;
}

// Ties a picture's name in the data file to the coded image and to the function that paints it.
struct Banner {
    const char* name;
    const demo::ScreenImage& image;
    void (*show)();
};
const Banner kBanners[] = {
    {"AdvancedBanner", demo::AdvancedBanner, demo::ShowAdvancedBanner},
    {"MouseBanner", demo::MouseBanner, demo::ShowMouseBanner},
    {"GraphicsBanner", demo::GraphicsBanner, demo::ShowGraphicsBanner},
};

// Adds nothing to the machine fixture; tests that need no machine use plain TEST instead.
class ScreenImageTest : public test::MachineTest {};

// Paints each banner over a screen of other colours and compares every cell of the screen:
// the picture inside the rectangle, the old screen outside.
void ExpectBannerOnScreen(pc::Machine& m, const Banner& banner, const Picture& picture,
                          uint16_t background) {
    // The whole screen is compared, so a banner that spills over its edge fails as surely as a
    // wrong cell within it. The first wrong cell ends this function, but not the test that called
    // it.
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            uint16_t want = background;
            if (row >= picture.top && row <= picture.bottom && column >= picture.left &&
                column <= picture.right) {
                const std::vector<uint8_t>& line = picture.rows[row - picture.top];
                const size_t index = static_cast<size_t>(column - picture.left);
                // Cells past the end of a picture line must be blanks in the banner's attribute,
                // since the data file may leave them out.
                const uint8_t code = index < line.size() ? line[index] : 32;
                // The shift binds before the OR: attribute 17h and code DBh give 17DBh.
                want = static_cast<uint16_t>(kBannerAttribute << 8 | code);
            }
            ASSERT_EQ(Cell(m, row, column), want)
                << banner.name << " row " << row << " column " << column << "\n"
                << front::TextDump(pc::MachineHandle(m));
        }
    }
}

TEST_F(ScreenImageTest, BannersShowThePictures) {
    const std::map<std::string, Picture> pictures = LoadPictures();
    for (const Banner& banner : kBanners) {
        // Checked first because at() would throw for a missing name.
        ASSERT_TRUE(pictures.count(banner.name)) << banner.name;
        const Picture& picture = pictures.at(banner.name);
        // The comparison below indexes the rows by screen row, so a picture that was cut short
        // must stop the test here.
        ASSERT_EQ(picture.rows.size(), 13u);
        EXPECT_EQ(banner.image.Top, picture.top);
        EXPECT_EQ(banner.image.Left, picture.left);
        EXPECT_EQ(banner.image.Bottom, picture.bottom);
        EXPECT_EQ(banner.image.Right, picture.right);

        // 'x' in attribute 4Eh differs from the banner's 17h, so an unpainted cell cannot pass for
        // a painted one.
        test::FillScreen(m(), 0x4E78);
        banner.show();
        ExpectBannerOnScreen(m(), banner, picture, 0x4E78);
    }
}

// Only the picture is compared, not the timing; a wait for a retrace that never came would keep
// the test from ending.
TEST_F(ScreenImageTest, CgaWaitsForRetracesAndShowsTheSame) {
    Use(pc::AdapterProfile::Cga);
    const std::map<std::string, Picture> pictures = LoadPictures();
    test::FillScreen(m(), 0x0720);
    demo::ShowAdvancedBanner();
    ExpectBannerOnScreen(m(), kBanners[0], pictures.at("AdvancedBanner"), 0x0720);
}

TEST_F(ScreenImageTest, MonochromeGoesToSegmentB000) {
    for (const pc::AdapterProfile profile :
         {pc::AdapterProfile::Mda, pc::AdapterProfile::EgaMono}) {
        SCOPED_TRACE(std::string(pc::AdapterProfileName(profile)));
        Use(profile);
        test::FillScreen(m(), 0x0720, pc::kMonoTextSegment);
        // Both text segments are filled, so that the last check can show that nothing went to
        // B800h.
        test::FillScreen(m(), 0x0720, pc::kColourTextSegment);
        demo::ShowMouseBanner();
        // Samples of the mouse banner: a solid block (DBh) in row 2 and a blank of its empty row
        // 8, both in attribute 17h.
        EXPECT_EQ(Cell(m(), 2, 18, pc::kMonoTextSegment), 0x17DB);
        EXPECT_EQ(Cell(m(), 8, 8, pc::kMonoTextSegment), 0x1720);
        EXPECT_EQ(Cell(m(), 2, 18, pc::kColourTextSegment), 0x0720);
    }
}

TEST_F(ScreenImageTest, PaintingLeavesTheCursorAndTheColours) {
    demo::SetColors(14, 4);
    demo::Locate(20, 5);
    demo::ShowGraphicsBanner();
    EXPECT_EQ((CursorOf(m())), (Cursor{20, 5}));
    EXPECT_EQ(demo::TextAttribute(), 0x4E);
    // Printing afterwards proves it in use: the 'x' lands at the old position in the old colours,
    // 4E78h.
    demo::PrintText("x");
    EXPECT_EQ(Cell(m(), 20, 5), 0x4E78);
}

// ---- The encoded streams ----

struct Item {
    // The defaults describe a literal: a single cell that stands for itself. A run replaces both
    // the mark and the count.
    bool run = false;
    int count = 1;
    uint16_t cell = 0;
};

// Splits a stream into its rows' items, checking that no run leaves its row and that the
// stream ends with the last row.
std::vector<std::vector<Item>> SplitRows(const demo::ScreenImage& image) {
    // Reads the stream independently of the painter, and more strictly: what the painter
    // tolerates, such as a run that is too long, is a failure here.
    std::vector<std::vector<Item>> rows;
    size_t at = 0;
    auto next = [&](uint16_t& word) {
        // Words are stored low byte first. With fewer than two bytes left nothing is read and the
        // position stays, so a lone last byte shows up in the final size check.
        if (at + 2 > image.StreamBytes) return false;
        word = static_cast<uint16_t>(image.Stream[at] | image.Stream[at + 1] << 8);
        at += 2;
        return true;
    };
    const int columns = image.Right - image.Left + 1;
    for (int row = image.Top; row <= image.Bottom; ++row) {
        std::vector<Item> items;
        // Columns still to fill in this row, not the left edge. The row ends when the items have
        // used them up.
        int left = columns;
        while (left > 0) {
            Item item;
            uint16_t word = 0;
            EXPECT_TRUE(next(word)) << "stream ends in row " << row;
            if (word == demo::kRunMark) {
                uint16_t count = 0;
                // The order matters: a run is the mark, then the count, then the cell to repeat.
                EXPECT_TRUE(next(count) && next(item.cell)) << "run cut short in row " << row;
                // The painter ignores this high byte, but the banners must keep it 0.
                EXPECT_EQ(count >> 8, 0) << "row " << row;
                item.run = true;
                item.count = count & 0xFF;
                EXPECT_LE(item.count, left) << "a run leaves row " << row;
            } else {
                item.cell = word;
            }
            // Returns before the current row is added, so the caller finds fewer than 13 rows and
            // stops there instead of judging items that were read wrongly.
            if (::testing::Test::HasFailure()) return rows;
            left -= item.count;
            items.push_back(item);
        }
        rows.push_back(items);
    }
    EXPECT_EQ(at, image.StreamBytes) << "bytes after the last row";
    return rows;
}

TEST(BannerStreams, FollowTheEncodingRules) {
    for (const Banner& banner : kBanners) {
        SCOPED_TRACE(banner.name);
        const demo::ScreenImage& image = banner.image;
        const std::vector<std::vector<Item>> rows = SplitRows(image);
        ASSERT_EQ(rows.size(), 13u);
        const int columns = image.Right - image.Left + 1;
        for (size_t r = 0; r < rows.size(); ++r) {
            const int screen_row = image.Top + static_cast<int>(r);
            // Row 8 lies blank in all three banners and is the one place where a run may be longer
            // than 10: a single run covers the full width.
            if (screen_row == 8) {
                ASSERT_EQ(rows[r].size(), 1u) << "the blank row is one run";
                EXPECT_TRUE(rows[r][0].run);
                EXPECT_EQ(rows[r][0].count, columns);
                EXPECT_EQ(rows[r][0].cell, 0x1720);
                continue;
            }
            for (const Item& item : rows[r]) {
                if (!item.run) continue;
                // A run takes three words, as much as three literal cells, so a shorter one would
                // make the stream longer.
                EXPECT_GE(item.count, 3) << "row " << screen_row;
                EXPECT_LE(item.count, 10) << "row " << screen_row;
            }
        }
        const size_t raw = static_cast<size_t>(13 * columns * 2);
        // Whole numbers stand in for a fraction: the stream must be below 80 percent of the plain
        // cells. A banner of 1000 plain bytes would have to fit in fewer than 800.
        EXPECT_LT(image.StreamBytes * 10, raw * 8) << "the encoding saves about three tenths";
    }
}

// ---- The painter on hand-made streams ----

uint16_t C(char ch) {
    // The step through uint8_t keeps a negative char from spreading its sign bits over the
    // attribute.
    return static_cast<uint16_t>(0x1700 | static_cast<uint8_t>(ch));
}

// Low byte first, the order in which the painter reads: 1761h becomes 61h, 17h.
std::vector<uint8_t> Bytes(const std::vector<uint16_t>& words) {
    std::vector<uint8_t> bytes;
    for (const uint16_t w : words) {
        bytes.push_back(static_cast<uint8_t>(w));
        bytes.push_back(static_cast<uint8_t>(w >> 8));
    }
    return bytes;
}

// Screen columns 3 to 12 of a row, '.' where the screen was left as it was.
std::string Window(pc::Machine& m, int row) {
    // Shows two columns to the left of the test rectangle, its four columns and four to the right.
    // The fill 0700h has character 0, which no test stream writes, so a dot means untouched.
    std::string text;
    for (int column = 3; column <= 12; ++column) {
        const uint16_t cell = Cell(m, row, column);
        text += cell == 0x0700 ? '.' : static_cast<char>(cell & 0xFF);
    }
    return text;
}

TEST_F(ScreenImageTest, PainterOnHandMadeStreams) {
    constexpr uint16_t R = demo::kRunMark;
    // Both rows come from one stream, which shows where reading goes on after a problem. A run of
    // 6 in a row of 4 writes four cells and drops the other two; the 'b' after it starts row 4.
    // Only the low byte counts, so 0102h repeats twice. A count of 0 or above 80 ends the painting
    // at once and leaves the cells already written. A record or cell cut off by the end of the
    // stream writes nothing.
    struct Case {
        const char* what;
        std::vector<uint8_t> stream;
        std::string row3, row4;  // rectangle rows 3-4, columns 5-8, in screen columns 3-12
    } cases[] = {
        {"literals", Bytes({C('a'), C('b'), C('c'), C('d'), C('e'), C('f'), C('g'), C('h')}),
         "..abcd....", "..efgh...."},
        {"run of 1 writes one cell", Bytes({R, 1, C('r'), C('b'), C('c'), C('d'), R, 4, C('s')}),
         "..rbcd....", "..ssss...."},
        {"run ending the row, next item on the next row",
         Bytes({C('a'), R, 3, C('r'), C('b'), R, 3, C('c')}), "..arrr....", "..bccc...."},
        {"count 0 stops, what was written stays", Bytes({C('a'), C('b'), R, 0, C('x'), C('y')}),
         "..ab......", ".........."},
        {"count 81 stops", Bytes({C('a'), R, 81, C('x'), C('y')}), "..a.......", ".........."},
        {"count FFh stops", Bytes({C('a'), C('b'), C('c'), C('d'), R, 0xFF, C('x')}), "..abcd....",
         ".........."},
        {"count's high byte is not read",
         Bytes({R, 0x0102, C('r'), R, 0x0302, C('s'), C('x'), C('y'), C('z'), C('w')}),
         "..rrss....", "..xyzw...."},
        {"a run past the row's end stays in its row", Bytes({R, 6, C('r'), C('b'), R, 9, C('c')}),
         "..rrrr....", "..bccc...."},
        {"character 26 on attribute 0, as a run", Bytes({R, 1, 0x001A, R, 3, C('s'), R, 4, C('s')}),
         "..\x1Asss....", "..ssss...."},
        {"stream ends early", Bytes({C('a'), C('b'), C('c')}), "..abc.....", ".........."},
        {"run record cut short", Bytes({C('a'), R, 2}), "..a.......", ".........."},
        {"odd byte at the end",
         [] {
             // Half a cell: the low byte of a 'd' with no attribute behind it.
             std::vector<uint8_t> b = Bytes({C('a'), C('b'), C('c')});
             b.push_back('d');
             return b;
         }(),
         "..abc.....", ".........."},
        {"empty stream", {}, "..........", ".........."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::FillScreen(m(), 0x0700);
        const size_t size = c.stream.size();
        demo::PaintScreenImage(3, 5, 4, 8, c.stream.data(), size);
        // Rows 2 and 5 border the rectangle above and below and must stay untouched in all cases.
        EXPECT_EQ(Window(m(), 2), "..........");
        EXPECT_EQ(Window(m(), 3), c.row3);
        EXPECT_EQ(Window(m(), 4), c.row4);
        EXPECT_EQ(Window(m(), 5), "..........");
    }
}

// 80 is the largest count accepted; 81 stops the painter in the cases above. The two cells checked
// last are the direct neighbours in memory, the one after the row and the one before it.
TEST_F(ScreenImageTest, RunOf80FillsAWholeRow) {
    test::FillScreen(m(), 0x0700);
    const std::vector<uint8_t> stream = Bytes({demo::kRunMark, 80, C('z')});
    const size_t size = stream.size();
    demo::PaintScreenImage(5, 1, 5, 80, stream.data(), size);
    EXPECT_EQ(test::RowText(m(), 5), std::string(80, 'z'));
    EXPECT_EQ(Cell(m(), 6, 1), 0x0700);
    EXPECT_EQ(Cell(m(), 4, 80), 0x0700);
}

// The hook answers the mode query (AH = 0Fh) itself with 40 columns in AH. A row then takes 80
// bytes, so row 2, column 3 lies at 80 + 4. A painter with a fixed stride of 160 would put it at
// 160 + 4, where the test expects 'c' from row 3.
TEST_F(ScreenImageTest, RowStrideComesFromTheBios) {
    m().HookInterrupt(0x10, [](pc::Registers& regs) {
        if (regs.ah() != 0x0F) return false;
        regs.ax = 0x2801;  // 40 columns, mode 1
        regs.set_bh(0);
        return true;
    });
    test::FillScreen(m(), 0x0700);
    const std::vector<uint8_t> stream = Bytes({C('a'), C('b'), C('c'), C('d')});
    const size_t size = stream.size();
    demo::PaintScreenImage(2, 3, 3, 4, stream.data(), size);
    EXPECT_EQ(m().ReadWord(0xB800, 80 + 4), C('a'));
    EXPECT_EQ(m().ReadWord(0xB800, 80 + 6), C('b'));
    EXPECT_EQ(m().ReadWord(0xB800, 160 + 4), C('c'));
    EXPECT_EQ(m().ReadWord(0xB800, 160 + 6), C('d'));
}

// Arbitrary rectangles and bytes: nothing is written outside the rectangle or the 32 KiB of text
// video memory, and every call ends.
void FuzzPainter(pc::Machine& m, uint16_t segment, uint32_t seed) {
    // 4000h words are the 32 KiB window. The fixed seed makes a failing round repeat.
    constexpr uint32_t kWindowWords = 0x4000;
    std::mt19937 random(seed);
    auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    auto coordinate = [&]() -> int16_t {
        // Three in four coordinates lie on or near the screen so that most rounds can paint
        // something; the others span all of int16_t to reach overflow and reversed rectangles.
        return static_cast<int16_t>(pick(0, 3) == 0 ? pick(-32768, 32767) : pick(-3, 90));
    };

    // A copy of the window as the last round left it. Only words that changed since then are
    // judged, so what earlier rectangles painted does not count against the current one.
    std::vector<uint16_t> shadow(kWindowWords);
    for (uint32_t i = 0; i < kWindowWords; ++i)
        shadow[i] = m.ReadWord(segment, static_cast<uint16_t>(i * 2));

    for (int round = 0; round < 1500; ++round) {
        const int16_t top = coordinate(), left = coordinate(), bottom = coordinate(),
                      right = coordinate();
        std::vector<uint8_t> stream(static_cast<size_t>(pick(0, 301)));
        for (size_t i = 0; i + 1 < stream.size(); i += 2) {
            // One word in six is a run mark and one in six a number from 0 to 90, which as a count
            // covers good values as well as the refused 0 and 81 to 90. Purely random words would
            // hardly ever form a run.
            const int kind = pick(0, 5);
            const uint16_t word = static_cast<uint16_t>(kind == 0   ? demo::kRunMark
                                                        : kind == 1 ? pick(0, 90)
                                                                    : pick(0, 0xFFFF));
            stream[i] = static_cast<uint8_t>(word);
            stream[i + 1] = static_cast<uint8_t>(word >> 8);
        }
        // The loop fills pairs only, so the last byte of an odd length is set here.
        if (stream.size() % 2) stream.back() = static_cast<uint8_t>(pick(0, 255));
        const size_t size = stream.size();
        demo::PaintScreenImage(top, left, bottom, right, stream.data(), size);

        // Worked out in 64 bits, as the extreme coordinates could overflow a narrower type. The
        // start may be negative, and a reversed rectangle gives a row count or width of 0 or less,
        // for which any change is a failure.
        const int64_t start = (int64_t{top} - 1) * 160 + (int64_t{left} - 1) * 2;
        const int64_t rows = int64_t{bottom} - top + 1;
        const int64_t width = (int64_t{right} - left + 1) * 2;
        for (uint32_t i = 0; i < kWindowWords; ++i) {
            const uint16_t now = m.ReadWord(segment, static_cast<uint16_t>(i * 2));
            if (now == shadow[i]) continue;
            shadow[i] = now;
            // Some row r of the rectangle must hold this offset.
            const int64_t d = int64_t{i} * 2 - start;
            // The latest row that starts at or before it is the one to hold it, if any does.
            bool inside = false;
            if (d >= 0 && rows > 0 && width > 0) {
                // A rectangle wider than 80 columns has rows that overlap in memory. The latest
                // row leaves the smallest remainder, so if it does not hold the offset, none does.
                // With top 2 and left 3 the start is 164; offset 330 is 166 bytes further, thus
                // byte 6 of the second row.
                const int64_t r = std::min(rows - 1, d / 160);
                inside = d - r * 160 < width;
            }
            ASSERT_TRUE(inside) << "round " << round << ": offset " << i * 2 << " outside " << top
                                << "," << left << "," << bottom << "," << right;
        }
    }
}

TEST_F(ScreenImageTest, ArbitraryInputStaysInsideTheRectangleAndVideoMemory) {
    struct Case {
        pc::AdapterProfile profile;
        uint16_t segment;
        uint32_t beyond;  // linear address where memory past the text window starts
    } cases[] = {{pc::AdapterProfile::Vga, pc::kColourTextSegment, 0xC0000},
                 {pc::AdapterProfile::Mda, pc::kMonoTextSegment, 0xB8000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(pc::AdapterProfileName(c.profile)));
        Use(c.profile);
        // Text memory of the other adapter and what lies past the window keep their bytes.
        const uint32_t other = c.segment == pc::kColourTextSegment ? 0xB0000 : 0xB8000;
        std::vector<uint8_t> before;
        for (uint32_t a = other; a < other + 0x8000; ++a) before.push_back(m().memory().Read(a));
        for (uint32_t a = c.beyond; a < c.beyond + 0x8000; ++a) {
            before.push_back(m().memory().Read(a));
        }
        // A failed assertion inside returns only from that function, so the memory around the
        // window is still compared afterwards.
        FuzzPainter(m(), c.segment, 1234);
        std::vector<uint8_t> after;
        for (uint32_t a = other; a < other + 0x8000; ++a) after.push_back(m().memory().Read(a));
        for (uint32_t a = c.beyond; a < c.beyond + 0x8000; ++a)
            after.push_back(m().memory().Read(a));
        EXPECT_TRUE(before == after) << "memory outside the text window changed";
    }
}

}  // namespace
