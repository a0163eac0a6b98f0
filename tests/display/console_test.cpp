/*
 * Checks the console's printing, colours, cursor, keys, screen modes and raw interrupt calls
 * against an emulated PC. A test calls demo functions on the fixture's machine m(), or on another
 * adapter after Use(), and then reads text memory, the BIOS data area and the cursor straight from
 * the machine. Where memory cannot show what was asked of the BIOS, a hook on the interrupt
 * records it: a hook that returns false leaves the call to the BIOS, one that returns true has
 * answered it itself. Tests about what must stay unchanged fill the screen with a known pattern
 * first, so that a stray write or scroll shows.
 */
#include "display/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/machine_handle.h"
#include "platform/host/program.h"
#include "tests/support/console_helpers.h"
#include "tests/support/machine_fixture.h"

namespace {

using demo::String;
using test::AttrAt;
using test::CharAt;
using test::Cursor;
using test::CursorOf;
using test::CursorShape;
using test::RowText;

// Adds nothing to its base, which supplies m() and Use(); the name only groups the tests.
class Console : public test::MachineTest {};

// Row r holds the letter 'A' + r - 1 in every cell, so that a scroll shows.
void FillRowsWithLetters(pc::Machine& m) {
    // Row 1 gets 'A' and row 25 gets 'Y', in attribute 07h. After a scroll by one line row 1 reads
    // 'B', which is what the callers test for.
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            m.WriteWord(pc::kColourTextSegment, test::CellOffset(row, column),
                        static_cast<uint16_t>(0x0700 | ('A' + row - 1)));
        }
    }
}

// The two calls differ in the line end alone: PrintText leaves the cursor at (5, 7), PrintLine
// takes it to (6, 1). The dump taken before both must still match, so neither may write a cell,
// not even a blank.
TEST_F(Console, EmptyTextPrintsNothingAndEmptyLineOnlyEndsTheLine) {
    test::FillScreen(m(), 0x0778);
    demo::Locate(5, 7);
    const std::string before = front::TextDump(pc::MachineHandle(m()));
    demo::PrintText("");
    EXPECT_EQ((CursorOf(m())), (Cursor{5, 7}));
    EXPECT_EQ(front::TextDump(pc::MachineHandle(m())), before);

    demo::PrintLine("");
    EXPECT_EQ((CursorOf(m())), (Cursor{6, 1}));
    EXPECT_EQ(front::TextDump(pc::MachineHandle(m())), before);
}

// The teletype rules the screens' layout rests on.
TEST_F(Console, TeletypeRules) {
    // The cursor wraps as soon as column 80 is written, not when the next byte comes. From column
    // 79, "ab" fills 79 and 80 and leaves (4, 1); from column 80, 'a' wraps and 'b' lands in (4,
    // 1), leaving (4, 2). An 80-byte line from row 17 therefore moves down twice, once by the wrap
    // to row 18 and once by its line end to row 19. The 78 blanks stop one short of that: they
    // fill columns 2 to 79 of row 25, and the cursor rests on column 80 without a scroll.
    struct Case {
        const char* what;
        Cursor from;
        String text;
        bool line_end;
        Cursor want;
    } cases[] = {
        {"carriage return", {3, 10}, "\r", false, {3, 1}},
        {"line feed", {3, 10}, "\n", false, {4, 10}},
        {"backspace", {3, 10}, "\b", false, {3, 9}},
        {"backspace at column 1", {3, 1}, "\b", false, {3, 1}},
        {"bell", {3, 10}, "\a", false, {3, 10}},
        {"two bytes from column 79", {3, 79}, "ab", false, {4, 1}},
        {"two bytes from column 80", {3, 80}, "ab", false, {4, 2}},
        {"80-byte line from row 17", {17, 1}, String(80, 'x'), true, {19, 1}},
        {"78 blanks from row 25, column 2", {25, 2}, String(78, ' '), false, {25, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows are lettered anew for each case, because the cases before it have printed over
        // some of them.
        FillRowsWithLetters(m());
        demo::Locate(static_cast<int16_t>(c.from.row), static_cast<int16_t>(c.from.column));
        if (c.line_end) {
            demo::PrintLine(c.text);
        } else {
            demo::PrintText(c.text);
        }
        EXPECT_EQ(CursorOf(m()), c.want);
        // Row 1 is enough to detect a scroll, as no case prints there: after one it would hold
        // 'B'.
        EXPECT_EQ(RowText(m(), 1), std::string(80, 'A')) << "nothing scrolled\n"
                                                         << front::TextDump(pc::MachineHandle(m()));
    }
}

// Two bytes take the cursor to column 3 and the backspace takes it to column 2, on top of the 'b',
// which must stay readable.
TEST_F(Console, BackspaceErasesNothing) {
    demo::Locate(3, 1);
    demo::PrintText("ab\b");
    EXPECT_EQ(RowText(m(), 3), "ab");
    EXPECT_EQ((CursorOf(m())), (Cursor{3, 2}));
}

TEST_F(Console, LineFeedOnTheLastRowScrolls) {
    FillRowsWithLetters(m());
    // Only this cell of row 25 has attribute 4Eh; the rest have 07h. That tells apart a new row
    // that takes its attribute from the cursor's cell and one that takes a fixed or neighbouring
    // attribute.
    m().WriteWord(pc::kColourTextSegment, test::CellOffset(25, 1), 0x4E00 | 'z');
    demo::Locate(25, 1);
    demo::PrintText("\n");
    EXPECT_EQ(RowText(m(), 1), std::string(80, 'B')) << front::TextDump(pc::MachineHandle(m()));
    // The old row 25 has moved up whole: the 'z' at its start, then 79 times 'Y'.
    EXPECT_EQ(RowText(m(), 24), "z" + std::string(79, 'Y'));
    // RowText gives a row of blanks as the empty string, so this means 80 blanks.
    EXPECT_EQ(RowText(m(), 25), "");
    EXPECT_EQ(AttrAt(m(), 25, 1), 0x4E) << "the new row takes the attribute under the cursor";
    EXPECT_EQ(AttrAt(m(), 25, 80), 0x4E);
    EXPECT_EQ((CursorOf(m())), (Cursor{25, 1}));
}

TEST_F(Console, PrintableBytesTakeTheColoursAndControlBytesKeepTheCells) {
    test::FillScreen(m(), 0x0720);
    // Background 4 goes to the high half and foreground 14 to the low half of the attribute, which
    // makes 4Eh.
    demo::SetColors(14, 4);
    demo::Locate(2, 1);
    demo::PrintText("A\xDB\x01\xFF");
    EXPECT_EQ(CharAt(m(), 2, 1), 'A');
    EXPECT_EQ(AttrAt(m(), 2, 1), 0x4E);
    EXPECT_EQ(CharAt(m(), 2, 2), 0xDB);
    EXPECT_EQ(AttrAt(m(), 2, 2), 0x4E);
    // Byte 01h is shown as a character like the others and moves the cursor on; it differs only in
    // the attribute, which stays the 07h of the fill. The FFh after it has the new colours again,
    // so the exception ends with the byte.
    EXPECT_EQ(CharAt(m(), 2, 3), 0x01);
    EXPECT_EQ(AttrAt(m(), 2, 3), 0x07) << "a byte below 32 leaves its cell's attribute";
    EXPECT_EQ(CharAt(m(), 2, 4), 0xFF);
    EXPECT_EQ(AttrAt(m(), 2, 4), 0x4E);
}

// A number is printed with one blank behind it and no place for a sign in front. For -32768 that
// is six characters and a blank, so the cursor ends in column 8. The extremes of int16_t are
// included because -32768 has no positive counterpart in 16 bits.
TEST_F(Console, PrintNumber) {
    struct Case {
        int16_t value;
        std::string shown;
    } cases[] = {
        {0, "0"}, {37, "37"}, {-5, "-5"}, {-32768, "-32768"}, {32767, "32767"}, {10, "10"},
    };
    demo::SetColors(7, 1);
    for (const Case& c : cases) {
        // Dots instead of blanks make the printed trailing blank visible: it replaces a dot, and
        // the 79 - length dots after it must survive.
        test::FillScreen(m(), 0x0700 | '.');
        demo::Locate(4, 1);
        demo::PrintNumber(c.value);
        const int length = static_cast<int>(c.shown.size());
        EXPECT_EQ(RowText(m(), 4), c.shown + " " + std::string(79 - length, '.'));
        EXPECT_EQ(AttrAt(m(), 4, length + 1), 0x17) << "the trailing blank is printed too";
        EXPECT_EQ((CursorOf(m())), (Cursor{4, length + 2})) << c.value;
    }
}

// Only the low four bits of either number count. Foreground 17 becomes 1 and background 9 stays 9,
// giving 91h; -1 and 7Fh both become 15. The background keeps its fourth bit, so 8 to 15 set the
// top bit of the attribute.
TEST_F(Console, SetColors) {
    struct Case {
        int16_t foreground, background;
        uint8_t want;
    } cases[] = {
        {7, 1, 0x17}, {1, 7, 0x71},  {17, 9, 0x91},  {31, 15, 0xFF},
        {0, 0, 0x00}, {16, 8, 0x80}, {-1, -1, 0xFF}, {0x7F, 0x7F, 0xFF},
    };
    test::FillScreen(m(), 0x0778);
    const std::string before = front::TextDump(pc::MachineHandle(m()));
    for (const Case& c : cases) {
        // Back to 07h before each case, so that a SetColors that did nothing could not pass on the
        // colours of the case before.
        demo::ResetConsole();
        ASSERT_EQ(demo::TextAttribute(), 0x07);
        demo::SetColors(c.foreground, c.background);
        EXPECT_EQ(demo::TextAttribute(), c.want) << c.foreground << ", " << c.background;
    }
    EXPECT_EQ(front::TextDump(pc::MachineHandle(m())), before) << "colours repaint nothing";
}

TEST_F(Console, ClearScreenBlanksInTheAttributeAndKeepsTheCursorShape) {
    test::FillScreen(m(), 0x4E78);
    demo::SetColors(14, 1);
    // The third argument 0 hides the cursor, so that the test can see whether clearing the screen
    // brings it back.
    demo::Locate(10, 10, 0);
    const uint16_t shape = CursorShape(m());
    demo::ClearScreen();
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            // 1E20h is a blank (20h) with foreground 14 on background 1. The screen held 4E78h
            // before, so a cell that was missed fails here.
            ASSERT_EQ(test::Cell(m(), row, column), 0x1E20) << row << ", " << column;
        }
    }
    EXPECT_EQ((CursorOf(m())), (Cursor{1, 1}));
    EXPECT_EQ(CursorShape(m()), shape);
    EXPECT_TRUE(CursorShape(m()) & 0x2000) << "still hidden";
}

// The rows to clear come from the BIOS only when an EGA or VGA BIOS answers and the CRTC is
// the colour one.
TEST_F(Console, ClearScreenRowCount) {
    // DX of the scroll call is the lower right corner, counted from 0: the row in the high byte,
    // the column in the low one. 2A4Fh is row 42 and column 79; 184Fh is row 24, the last of 25
    // rows.
    struct Case {
        const char* what;
        pc::AdapterProfile profile;
        bool mono_crtc;
        uint16_t want_dx;
    } cases[] = {
        {"VGA: the BIOS's row count", pc::AdapterProfile::Vga, false, 0x2A4F},
        {"CGA: no EGA answer", pc::AdapterProfile::Cga, false, 0x184F},
        {"mono CRTC", pc::AdapterProfile::Vga, true, 0x184F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Use(c.profile);
        uint16_t scroll_dx = 0;
        int scrolls = 0;
        m().HookInterrupt(0x10, [&](pc::Registers& regs) {
            // AX = 0600h is the BIOS call that blanks a whole window instead of scrolling it by
            // some lines.
            if (regs.ax == 0x0600) {
                scroll_dx = regs.dx;
                ++scrolls;
            }
            return false;
        });
        // 42 is a row count that no fallback would produce. It is written in the CGA and mono
        // cases too, where the expected 24 shows that the byte was not used.
        m().WriteByte(pc::kBiosDataSegment, pc::kBdaRowsLessOne, 42);
        if (c.mono_crtc) m().WriteWord(pc::kBiosDataSegment, pc::kBdaCrtcPort, 0x3B4);
        demo::ClearScreen();
        EXPECT_EQ(scrolls, 1);
        EXPECT_EQ(scroll_dx, c.want_dx);
    }
}

TEST_F(Console, LocateShowsAndHidesTheCursorOnlyWithTheFlag) {
    // The mask keeps the start and end scan lines and drops bit 13 (2000h), which hides the
    // cursor. The later checks can then compare the whole shape, lines and hidden bit together.
    const uint16_t lines = CursorShape(m()) & 0x1F1F;
    demo::Locate(25, 2, 0);
    EXPECT_EQ((CursorOf(m())), (Cursor{25, 2}));
    EXPECT_EQ(CursorShape(m()), lines | 0x2000) << "hidden, scan lines kept";

    // With the flag left out only the position may change, so a cursor that was hidden stays
    // hidden.
    demo::Locate(3, 4);
    EXPECT_EQ((CursorOf(m())), (Cursor{3, 4}));
    EXPECT_EQ(CursorShape(m()), lines | 0x2000) << "still hidden";

    demo::Locate(3, 5, 1);
    EXPECT_EQ(CursorShape(m()), lines);

    demo::Locate(3, 6, 2);
    EXPECT_EQ(CursorShape(m()), lines | 0x2000) << "any flag but 1 hides";
    EXPECT_EQ((CursorOf(m())), (Cursor{3, 6}));
}

TEST_F(Console, ReadKey) {
    // A key word has the scan code in the high byte and the character in the low byte. With a
    // character the result is that one byte: 1E61h gives "a". With character 0 it is a zero byte
    // and the scan code: 3B00h gives 00h 3Bh, written with an explicit length because a plain
    // literal would end at the zero. E0h counts as a character, so 48E0h gives a single byte.
    struct Case {
        uint16_t key;
        String want;
    } cases[] = {
        {0x011B, "\x1B"},               // Escape
        {0x1E61, "a"},                  //
        {0x3B00, String("\0\x3B", 2)},  // F1
        {0x4800, String("\0\x48", 2)},  // cursor up
        {0x48E0, "\xE0"},               // cursor up of the extended keys
    };
    int waits = 0;
    m().HookInterrupt(0x16, [&](pc::Registers& regs) {
        // AH = 00h waits for a key when none is there. Counting such calls on an empty buffer
        // proves that ReadKey asks first.
        if (regs.ah() == 0x00 && m().keyboard().waiting() == 0) ++waits;
        return false;
    });
    EXPECT_EQ(demo::ReadKey(), "");
    for (const Case& c : cases) {
        ASSERT_TRUE(m().keyboard().Push(c.key));
        // The second key, Escape, waits behind the tested one; it must still be there after the
        // first read and come out with the second.
        ASSERT_TRUE(m().keyboard().Push(0x011B));
        EXPECT_EQ(demo::ReadKey(), c.want) << std::hex << c.key;
        EXPECT_EQ(m().keyboard().waiting(), 1) << "one key taken";
        EXPECT_EQ(demo::ReadKey(), "\x1B");
    }
    EXPECT_EQ(demo::ReadKey(), "");
    EXPECT_EQ(waits, 0) << "ReadKey never waits";
}

// The BIOS mode that each screen asks for, by adapter (0: none, the screen is refused).
TEST_F(Console, SetScreenModeFollowsTheAdapter) {
    // Graphics mode 0 marks a refusal: no mode set may reach the BIOS then.
    struct Case {
        pc::AdapterProfile profile;
        int text_mode, graphics_mode;
    } cases[] = {
        {pc::AdapterProfile::Vga, 0x03, 0x10},   {pc::AdapterProfile::VgaMono, 0x03, 0x10},
        {pc::AdapterProfile::Ega, 0x03, 0x10},   {pc::AdapterProfile::EgaMono, 0x07, 0},
        {pc::AdapterProfile::Mcga, 0x03, 0},     {pc::AdapterProfile::Cga, 0x03, 0},
        {pc::AdapterProfile::Hercules, 0x07, 0}, {pc::AdapterProfile::Mda, 0x07, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(pc::AdapterProfileName(c.profile)));
        Use(c.profile);
        std::vector<int> mode_sets;
        m().HookInterrupt(0x10, [&](pc::Registers& regs) {
            if (regs.ah() == 0x00) mode_sets.push_back(regs.al());
            return false;
        });
        demo::SetScreenMode(demo::kTextScreen);
        // Exactly one mode set is expected; a second one, even of the same mode, would fail.
        EXPECT_EQ(mode_sets, std::vector<int>{c.text_mode});
        mode_sets.clear();
        demo::SetScreenMode(5);  // no such screen
        EXPECT_TRUE(mode_sets.empty());
        demo::SetScreenMode(demo::kGraphicsScreen);
        EXPECT_EQ(mode_sets,
                  c.graphics_mode ? std::vector<int>{c.graphics_mode} : std::vector<int>{});
        if (c.graphics_mode) {
            // Mode 10h must also stand in the BIOS data area, which shows that the adapter took
            // the mode and not only that it was asked for.
            EXPECT_EQ(m().ReadByte(pc::kBiosDataSegment, pc::kBdaVideoMode), 0x10);
        }
    }
}

TEST_F(Console, RefusedGraphicsScreenChangesNothing) {
    for (const pc::AdapterProfile profile :
         {pc::AdapterProfile::EgaMono, pc::AdapterProfile::Mcga, pc::AdapterProfile::Cga}) {
        SCOPED_TRACE(std::string(pc::AdapterProfileName(profile)));
        Use(profile);
        const uint16_t segment =
            pc::IsMonochrome(profile) ? pc::kMonoTextSegment : pc::kColourTextSegment;
        // Text memory lies in another segment on a monochrome adapter; filling the colour one
        // there would leave the visible screen unmarked.
        test::FillScreen(m(), 0x0778, segment);
        demo::Locate(7, 9);
        demo::SetScreenMode(demo::kGraphicsScreen);
        // The second call checks that a first refusal leaves nothing behind that makes the next
        // call act.
        demo::SetScreenMode(demo::kGraphicsScreen);
        EXPECT_EQ(RowText(m(), 25), std::string(80, 'x'));
        EXPECT_EQ((CursorOf(m())), (Cursor{7, 9}));
    }
}

// The planes are dirtied at the end of each pass, so the second pass sets the mode while it is
// already on and must still clear. Offsets 0 and 27999 are the first and last bytes of the
// picture: 80 bytes times 350 lines is 28000 in each plane.
TEST_F(Console, EverySetScreenModeOfNineClearsTheGraphicsScreen) {
    for (int pass = 0; pass < 2; ++pass) {
        demo::SetScreenMode(demo::kGraphicsScreen);
        for (int plane = 0; plane < 4; ++plane) {
            EXPECT_EQ(m().adapter().plane(plane)[0], 0) << "pass " << pass << " plane " << plane;
            EXPECT_EQ(m().adapter().plane(plane)[27999], 0);
        }
        for (int plane = 0; plane < 4; ++plane) {
            m().adapter().WritablePlane(plane)[0] = 0xFF;
            m().adapter().WritablePlane(plane)[27999] = 0xFF;
        }
    }
}

TEST_F(Console, SetWidthSelects400LinesOnVgaOnly) {
    struct Case {
        pc::AdapterProfile profile;
        uint16_t char_height;
    } cases[] = {{pc::AdapterProfile::Vga, 16}, {pc::AdapterProfile::Ega, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(pc::AdapterProfileName(c.profile)));
        Use(c.profile);
        // AH = 12h with BL = 30h chooses the scan lines for the next text mode set. With 350 lines
        // chosen beforehand, a VGA shows 16-line characters only if SetWidth selects 400 lines
        // again (25 x 16) before its own mode set. The EGA stays at 14 (25 x 14 = 350).
        pc::Registers lines;
        lines.ax = 0x1201;  // 350 scan lines
        lines.bx = 0x0030;
        pc::Interrupt(0x10, lines);
        demo::SetScreenMode(demo::kTextScreen);
        test::FillScreen(m(), 0x0778);
        demo::SetWidth(80, 25);
        EXPECT_EQ(m().ReadByte(pc::kBiosDataSegment, pc::kBdaVideoMode), 0x03);
        EXPECT_EQ(m().ReadWord(pc::kBiosDataSegment, pc::kBdaCharHeight), c.char_height);
        EXPECT_EQ(RowText(m(), 1), "") << "the mode set clears";
    }
}

// Mode 7 has to survive: setting mode 3 here, as SetWidth does on the colour adapters, would be
// wrong for an MDA.
TEST_F(Console, SetWidthKeepsTheMonochromeMode) {
    Use(pc::AdapterProfile::Mda);
    demo::SetScreenMode(demo::kTextScreen);
    demo::SetWidth(80, 25);
    EXPECT_EQ(m().ReadByte(pc::kBiosDataSegment, pc::kBdaVideoMode), 0x07);
}

TEST_F(Console, CallInterruptLoadsAndStoresTheRecord) {
    pc::Registers seen;
    int calls = 0;
    m().HookInterrupt(0x60, [&](pc::Registers& regs) {
        seen = regs;
        ++calls;
        // The handler replaces the registers by values that all differ, so that two fields swapped
        // on the way back into the record would show.
        regs = pc::Registers{};
        regs.ax = 0xA1A1;
        regs.bx = 0xB2B2;
        regs.cx = 0xC3C3;
        regs.dx = 0xD4D4;
        regs.bp = 0xE5E5;
        regs.si = 0xF6F6;
        regs.di = 0x0707;
        regs.ds = 0x1818;
        regs.es = 0x2929;
        regs.flags = 0x0201;
        return true;
    });
    demo::RegisterRecord record;
    record.AX = 0x1111;
    record.BX = 0x2222;
    record.CX = 0x3333;
    record.DX = 0x4444;
    record.BP = 0x5555;
    record.SI = 0x6666;
    record.DI = 0x7777;
    record.Flags = 0x0ED5;  // every status flag set
    // FFFFh in DS stands for the program's own data segment, while any other value, such as 1234h
    // in ES, is loaded as it is. The second call swaps the roles, so both registers are tested
    // both ways.
    record.DS = 0xFFFF;
    record.ES = 0x1234;
    demo::CallInterrupt(0x160, record);  // only the low byte names the interrupt

    // An assertion, because the values in seen mean nothing unless the handler ran.
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(seen.ax, 0x1111);
    EXPECT_EQ(seen.bx, 0x2222);
    EXPECT_EQ(seen.cx, 0x3333);
    EXPECT_EQ(seen.dx, 0x4444);
    EXPECT_EQ(seen.bp, 0x5555);
    EXPECT_EQ(seen.si, 0x6666);
    EXPECT_EQ(seen.di, 0x7777);
    EXPECT_EQ(seen.ds, m().program_data_segment());
    EXPECT_EQ(seen.es, 0x1234);
    EXPECT_EQ(seen.flags & pc::Registers::kCarry, 0) << "the record's flags are not loaded";

    EXPECT_EQ(record.AX, 0xA1A1);
    EXPECT_EQ(record.BX, 0xB2B2);
    EXPECT_EQ(record.CX, 0xC3C3);
    EXPECT_EQ(record.DX, 0xD4D4);
    EXPECT_EQ(record.BP, 0xE5E5);
    EXPECT_EQ(record.SI, 0xF6F6);
    EXPECT_EQ(record.DI, 0x0707);
    // Flags go one way only: the record's value is ignored on the way in, yet the handler's flags
    // are stored on return.
    EXPECT_EQ(record.Flags, 0x0201);
    EXPECT_EQ(record.DS, 0x1818);
    EXPECT_EQ(record.ES, 0x2929);

    record.DS = 0x4321;
    record.ES = 0xFFFF;
    demo::CallInterrupt(0x60, record);
    EXPECT_EQ(seen.ds, 0x4321);
    EXPECT_EQ(seen.es, m().program_data_segment());
}

// AX = 1130h asks for the address of a font and BH = 2 picks the 8x14 one. The answer comes back
// in ES:BP, so the test needs both of these to reach the record.
TEST_F(Console, CallInterruptReachesTheVideoBios) {
    demo::RegisterRecord record;
    record.AX = 0x1130;
    record.BX = 0x0200;  // the 8x14 ROM font
    demo::CallInterrupt(0x10, record);
    EXPECT_EQ(record.ES, pc::kVideoRomSegment);
    EXPECT_EQ(record.BP, pc::VideoBios::kFont8x14Offset);
}

// Uses a machine of its own, without the fixture, because RunProgram takes the machine together
// with the program to run on it. The exit code is optional and may be read only once it is known
// to be there.
TEST(ConsoleProgram, EndProgramEndsWithExitCodeZero) {
    pc::Machine machine;
    const pc::ProgramOutcome outcome = pc::RunProgram(machine, [] { demo::EndProgram(); });
    ASSERT_TRUE(outcome.exit_code.has_value());
    EXPECT_EQ(*outcome.exit_code, 0);
    EXPECT_FALSE(outcome.stopped);
}

}  // namespace
