// The text, attribute and state dumps of the headless runner.
#include "frontend/common/dumps.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/host/machine_handle.h"
#include "platform/host/screen.h"
#include "platform/machine/machine.h"
#include "platform/seam/bios_data.h"
#include "platform/seam/seam.h"
#include "tests/support/console_helpers.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/runner_support.h"

namespace {

using test::Lines;

using test::CodePoints;

TEST(Cp437, ControlCodesShowTheirPictures) {
    std::string pictures;
    // Code 0 is checked apart from this run because it shows as a blank and not as a picture.
    for (int code = 1; code <= 31; ++code)
        pictures += front::Cp437ToUtf8(static_cast<uint8_t>(code));
    EXPECT_EQ(pictures, "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼");
    EXPECT_EQ(front::Cp437ToUtf8(0), " ");
    EXPECT_EQ(front::Cp437ToUtf8(32), " ");
    EXPECT_EQ(front::Cp437ToUtf8(127), "⌂");
    // The no-break space keeps 255 apart from 32, whose plain blank is shared only by code 0.
    EXPECT_EQ(front::Cp437ToUtf8(255), "\u00A0");
    EXPECT_EQ(front::Cp437ToUtf8(65), "A");
    // The banners' block letters and shadows.
    EXPECT_EQ(front::Cp437ToUtf8(219), "█");
    EXPECT_EQ(front::Cp437ToUtf8(191), "┐");
    EXPECT_EQ(front::Cp437ToUtf8(179), "│");
    EXPECT_EQ(front::Cp437ToUtf8(217), "┘");
    EXPECT_EQ(front::Cp437ToUtf8(192), "└");
    EXPECT_EQ(front::Cp437ToUtf8(196), "─");
    EXPECT_EQ(front::Cp437ToUtf8(218), "┌");
    EXPECT_EQ(front::Cp437ToUtf8(176), "░");
    EXPECT_EQ(front::Cp437ToUtf8(224), "α");
    EXPECT_EQ(front::Cp437ToUtf8(254), "■");
}

TEST(Cp437, EveryCodeIsOneDistinctCodePoint) {
    std::set<int> seen;
    for (int code = 0; code < 256; ++code) {
        // Counting code points and not bytes matters here, since a single character may take up to
        // three bytes of UTF-8 in this table.
        const std::vector<int> points = CodePoints(front::Cp437ToUtf8(static_cast<uint8_t>(code)));
        ASSERT_EQ(points.size(), 1u) << code;
        ASSERT_NE(points[0], -1) << code;
        // ASCII stays itself; nothing else maps into ASCII (except 0, shown as a blank).
        if (code >= 32 && code < 127) {
            EXPECT_EQ(points[0], code);
        } else if (code != 0) {
            // The lower bound is met exactly by 255, which is U+00A0. Code 127 falls in this
            // branch too, because it shows as U+2302 and not as the ASCII delete.
            EXPECT_GE(points[0], 0xA0) << code;
        }
        // Code 0 gives the same blank as 32, so putting it in the set would report a false
        // duplicate.
        if (code != 0) {
            EXPECT_TRUE(seen.insert(points[0]).second) << "duplicate at " << code;
        }
    }
}

class DumpTest : public test::MachineTest {
  protected:
    // Writes one cell of the 80-column text page: the character at the even offset and its
    // attribute in the byte after it. Row 24, column 79 gives (24 * 80 + 79) * 2 = 3998, with the
    // attribute at 3999.
    void PutCell(uint16_t segment, int row, int col, uint8_t character, uint8_t attribute) {
        const auto offset = static_cast<uint16_t>((row * 80 + col) * 2);
        m().memory().Write(segment, offset, character);
        m().memory().Write(segment, static_cast<uint16_t>(offset + 1), attribute);
    }
};

TEST_F(DumpTest, TextIsTwentyFiveLinesOfEightyCharacters) {
    for (int col = 0; col < 80; ++col)
        PutCell(pc::kColourTextSegment, 0, col, static_cast<uint8_t>(col), 7);
    // Row 0 stops at code 79, so the two codes outside printable ASCII that are easily mistaken
    // for blanks get cells of their own in row 1.
    PutCell(pc::kColourTextSegment, 1, 0, 127, 7);
    PutCell(pc::kColourTextSegment, 1, 1, 255, 7);
    PutCell(pc::kColourTextSegment, 24, 79, 219, 7);

    const std::string text = front::TextDump(pc::MachineHandle(m()));
    ASSERT_EQ(text.back(), '\n');
    const std::vector<std::string> lines = Lines(text);
    ASSERT_EQ(lines.size(), 25u);
    // The width is 80 characters, while the byte length differs from line to line with the
    // pictures in it.
    for (const std::string& line : lines) EXPECT_EQ(CodePoints(line).size(), 80u) << line;
    EXPECT_EQ(lines[0],
              " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼ !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNO");
    // Five bytes cover both characters: three for the house and two for the no-break space.
    EXPECT_EQ(lines[1].substr(0, 5), "⌂\u00A0");
    EXPECT_EQ(lines[24], std::string(79, ' ') + "█");
}

TEST_F(DumpTest, AttributesAreUpperCaseHexPairs) {
    for (int row = 0; row < 25; ++row) {
        for (int col = 0; col < 80; ++col) PutCell(pc::kColourTextSegment, row, col, 'x', 0x17);
    }
    // The first cell, the last cell and one in between differ from the 0x17 around them, so a
    // shift by a row or a column shows up in the checks below.
    PutCell(pc::kColourTextSegment, 0, 0, 'x', 0x00);
    PutCell(pc::kColourTextSegment, 24, 79, 'x', 0xAB);
    PutCell(pc::kColourTextSegment, 3, 1, ' ', 0xF0);

    const std::vector<std::string> lines = Lines(front::AttrsDump(pc::MachineHandle(m())));
    ASSERT_EQ(lines.size(), 25u);
    // Two hex digits for each of 80 cells, with no separator.
    for (const std::string& line : lines) EXPECT_EQ(line.size(), 160u);
    EXPECT_EQ(lines[0].substr(0, 6), "001717");
    // Cell 1 of row 3 sits at digits 2 and 3, between two untouched cells. Its character is a
    // blank, and the attribute is still reported.
    EXPECT_EQ(lines[3].substr(0, 6), "17F017");
    // Digit 154 is where cell 77 starts, so this is the last three cells of the row.
    EXPECT_EQ(lines[24].substr(154), "1717AB");
}

TEST_F(DumpTest, MonochromeTextComesFromTheMonochromeSegment) {
    // A machine of its own is needed, because the adapter is chosen when the machine is made.
    pc::Machine mda(pc::Machine::Options{pc::AdapterProfile::Mda, true});
    const auto write = [&](uint16_t segment, uint8_t character) {
        mda.memory().Write(segment, 0, character);
        mda.memory().Write(segment, 1, 0x70);
    };
    // Different letters go to the two segments, so reading the wrong one would give C and not M.
    write(pc::kMonoTextSegment, 'M');
    write(pc::kColourTextSegment, 'C');
    EXPECT_EQ(front::TextDump(pc::MachineHandle(mda)).substr(0, 2), "M ");
    EXPECT_EQ(front::AttrsDump(pc::MachineHandle(mda)).substr(0, 2), "70");
}

TEST_F(DumpTest, GraphicsModeHoldsNoText) {
    PutCell(pc::kColourTextSegment, 0, 0, 'A', 0x17);
    m().video_bios().SetMode(m(), 0x10);
    // The cell is written before and again after the mode change, so neither text left from mode 3
    // nor bytes stored during graphics may reach the dump.
    PutCell(pc::kColourTextSegment, 0, 0, 'A', 0x17);
    const std::string blank_line = std::string(80, ' ') + "\n";
    std::string blank;
    for (int row = 0; row < 25; ++row) blank += blank_line;
    EXPECT_EQ(front::TextDump(pc::MachineHandle(m())), blank);
    // Graphics still gives full-width lines, with 00 for each cell, so the dump's shape does not
    // depend on the mode.
    EXPECT_EQ(Lines(front::AttrsDump(pc::MachineHandle(m())))[0], std::string(160, '0'));
}

TEST_F(DumpTest, StateIsOneJsonLine) {
    // Cursor at row 24, column 50 (0-based 23, 49) and hidden.
    m().memory().WriteWord(pc::kBiosDataSegment, pc::kBdaCursorPos, 0x1731);
    m().adapter().crtc.cursor_start = 0x2D;
    // In mode 3 the mouse cells are 8 by 8 and counted from 1: x 100 gives 100 / 8 + 1 = 13 and y
    // 50 gives 50 / 8 + 1 = 7.
    m().mouse().MoveTo(m(), 100, 50);
    m().mouse().SetButton(pc::MouseDriver::kRight, true);
    // The masks are taken from the driver, so this test holds for whatever values it starts with.
    const std::string masks = "\"screenMask\": " + std::to_string(m().mouse().screen_mask()) +
                              ", \"cursorMask\": " + std::to_string(m().mouse().cursor_mask());

    // An empty second argument stands for a program still running, which prints the exit code as
    // null.
    EXPECT_EQ(front::StateDump(pc::MachineHandle(m()), {}),
              "{\"mode\": 3, \"cursor\": {\"row\": 24, \"col\": 50, \"visible\": false}, "
              "\"mouse\": {\"installed\": true, \"visible\": false, \"x\": 100, \"y\": 50, "
              "\"row\": 7, \"col\": 13, \"buttons\": 2, " +
                  masks + "}, \"keysWaiting\": 0, \"ended\": false, \"exitCode\": null}\n");

    // Keys typed and not yet read.
    m().keyboard().Push(0x1E61);
    // Each key is one word with the scan code in the high byte and the character in the low one:
    // 0x1E61 is the letter a, 0x1C0D is Enter.
    m().keyboard().Push(0x1C0D);
    EXPECT_NE(front::StateDump(pc::MachineHandle(m()), {}).find("}, \"keysWaiting\": 2, \"ended\""),
              std::string::npos);

    // The same start line without bit 5 makes the cursor visible again.
    m().adapter().crtc.cursor_start = 0x0D;
    // An exit code of 0 must come out as the number 0, distinct from the null of a running
    // program.
    const std::string ended = front::StateDump(pc::MachineHandle(m()), {true, 0});
    EXPECT_NE(ended.find("\"visible\": true}"), std::string::npos) << ended;
    EXPECT_NE(ended.find("\"ended\": true, \"exitCode\": 0}\n"), std::string::npos) << ended;
}

TEST_F(DumpTest, StateWithoutMouseDriver) {
    // The second option leaves the mouse driver out; the dump must still work and say so.
    pc::Machine bare(pc::Machine::Options{pc::AdapterProfile::Vga, false});
    EXPECT_NE(front::StateDump(pc::MachineHandle(bare), {}).find("\"installed\": false"),
              std::string::npos);
}

TEST_F(DumpTest, MouseCellsAreFourteenLinesHighInModeTen) {
    m().video_bios().SetMode(m(), 0x10);
    pc::Registers reset;  // the driver takes the mode's size at a reset
    // The reset has to follow SetMode, otherwise the driver would still hold the size of the mode
    // before.
    m().mouse().Interrupt(m(), reset);
    EXPECT_EQ(m().adapter().mode.geometry.mouse_cell_height, 14);
    // The last pixel of 640x350 must land in the last cell: 349 / 14 + 1 = 25 and 639 / 8 + 1 =
    // 80. With cells 8 lines high the row would be 44.
    m().mouse().MoveTo(m(), 639, 349);
    const std::string state = front::StateDump(pc::MachineHandle(m()), {});
    EXPECT_NE(state.find("\"row\": 25, \"col\": 80"), std::string::npos) << state;
    // The mode is printed in decimal, so 0x10 appears as 16.
    EXPECT_NE(state.find("\"mode\": 16"), std::string::npos) << state;
}

}  // namespace
