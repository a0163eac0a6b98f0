// The mouse interface: finding the driver, its reset results, the text-cell conversions and
// what every routine hands the driver, or does without a mouse.
#include "mouse/mouse.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/machine/machine.h"
#include "platform/seam/bios_data.h"
#include "platform/seam/seam.h"
#include "tests/support/console_helpers.h"
#include "tests/support/interrupt_helpers.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/scripted_host.h"

namespace {

using pc::MouseDriver;

// Runs the mouse routines against the emulated machine and checks both ends: what the caller gets
// back and what the driver was told. Hooks on INT 33h either record a call or answer it in the
// driver's place, while MoveTo and SetButton stand for the user's hand. Most tests call ResetMouse
// first, because the button count it leaves in MouseFound decides whether the other routines call
// the driver at all. PixelMode is the other shared setting and selects cells or driver pixels.
class MouseInterfaceTest : public test::MachineTest {
  protected:
    // Records every INT 33h call, and lets it through to the driver.
    void RecordDriverCalls() {
        m().HookInterrupt(0x33, [this](pc::Registers& regs) {
            // The copy is made before the driver runs, so it holds the arguments and not the
            // answers.
            calls_.push_back(regs);
            return false;
        });
    }
    // A driver of our own whose reset answers AX, BX.
    void FakeReset(uint16_t status, uint16_t buttons) {
        m().HookInterrupt(0x33, [status, buttons](pc::Registers& regs) {
            // Only function 0, the reset, is answered here. The others return false and reach the
            // machine's driver, so a test can fake the reset and still use the rest.
            if (regs.ax != 0) return false;
            regs.ax = status;
            regs.bx = buttons;
            return true;
        });
    }
    void SetVector(uint16_t segment, uint16_t offset) {
        // The vector of INT 33h lies at 33h * 4 = CCh, with the offset word first and the segment
        // word after it.
        m().WriteWord(0, 0xCC, offset);
        m().WriteWord(0, 0xCE, segment);
    }
    // The mode fills the low byte and leaves the high byte 0, which is the BIOS function that sets
    // a video mode.
    void SetMode(uint8_t mode) { test::Raise(0x10, mode); }
    MouseDriver& mouse() { return m().mouse(); }
    std::vector<pc::Registers> calls_;
};

TEST_F(MouseInterfaceTest, MouseInstalledLooksAtTheVector) {
    struct Case {
        const char* what;
        uint16_t segment, offset;
        uint8_t first_byte;  // written at segment:offset unless the segment is 0
        int16_t expected;
    };
    // A zero segment means no driver whatever the offset, and so does a vector that points at a
    // bare IRET (CFh). A zero offset alone does not, as the last case shows.
    const Case cases[] = {
        {"segment 0, offset 0", 0, 0, 0, 0},
        {"segment 0, any offset", 0, 0x1234, 0, 0},
        {"a lone IRET", 0x2000, 0x0010, 0xCF, 0},
        {"a handler", 0x2000, 0x0010, 0xEA, -1},
        {"a handler at offset 0", 0x3000, 0x0000, 0x55, -1},
    };
    for (const Case& c : cases) {
        Use(pc::Machine::Options{});
        SetVector(c.segment, c.offset);
        if (c.segment != 0) m().WriteByte(c.segment, c.offset, c.first_byte);
        EXPECT_EQ(demo::MouseInstalled(), c.expected) << c.what;
    }
}

TEST_F(MouseInterfaceTest, MouseInstalledFindsTheMachinesDriverAndNoneWithoutIt) {
    EXPECT_EQ(demo::MouseInstalled(), -1);
    pc::Machine::Options options;
    options.mouse = false;
    Use(options);
    EXPECT_EQ(demo::MouseInstalled(), 0);
}

TEST_F(MouseInterfaceTest, OnceAMouseIsFoundTheVectorIsNotLookedAt) {
    // The count is set by hand and the vector then cleared, so -1 can come only from MouseFound.
    demo::MouseModule().MouseFound = 2;
    SetVector(0, 0);
    EXPECT_EQ(demo::MouseInstalled(), -1);
}

TEST_F(MouseInterfaceTest, ResetResultsAndMouseFound) {
    struct Case {
        uint16_t status, buttons;
        int16_t result;
        uint8_t found;
    };
    // The whole of BX is tested for zero, but only its low byte is kept. FFFFh buttons give 255,
    // and 0100h gives 0 and not -1, because BX itself is not zero. BX = 0 with status FFFFh gives
    // -1: a driver, but no count.
    const Case cases[] = {
        {0xFFFF, 2, 2, 2},  {0xFFFF, 3, 3, 3}, {0xFFFF, 0xFFFF, 255, 255},
        {0xFFFF, 0, -1, 0}, {0x0000, 0, 0, 0}, {0xFFFF, 0x0100, 0, 0},
    };
    for (const Case& c : cases) {
        // A new machine for each case matters, since a reset without a count keeps MouseFound: the
        // 255 of the third case would otherwise still stand in the fourth, which expects 0.
        Use(pc::Machine::Options{});
        FakeReset(c.status, c.buttons);
        EXPECT_EQ(demo::ResetMouse(), c.result) << c.status << "/" << c.buttons;
        EXPECT_EQ(demo::MouseModule().MouseFound, c.found) << c.status << "/" << c.buttons;
    }
}

TEST_F(MouseInterfaceTest, ResetOfTheMachinesDriverFindsThreeButtons) {
    EXPECT_EQ(demo::ResetMouse(), 3);
    EXPECT_EQ(demo::MouseModule().MouseFound, 3);
}

TEST_F(MouseInterfaceTest, ResetWithoutADriverReturnsZero) {
    pc::Machine::Options options;
    options.mouse = false;
    Use(options);
    EXPECT_EQ(demo::ResetMouse(), 0);
    EXPECT_EQ(demo::MouseModule().MouseFound, 0);
}

TEST_F(MouseInterfaceTest, ALaterResetWithoutACountKeepsMouseFound) {
    FakeReset(0xFFFF, 2);
    demo::ResetMouse();
    // This hook answers ahead of the earlier one. The result reports the new reset, while the
    // stored count stays at 2.
    FakeReset(0xFFFF, 0);
    EXPECT_EQ(demo::ResetMouse(), -1);
    EXPECT_EQ(demo::MouseModule().MouseFound, 2);
}

TEST_F(MouseInterfaceTest, ResetThatSaysInstalledWithoutButtonsLeavesEveryRoutineIdle) {
    FakeReset(0xFFFF, 0);
    ASSERT_EQ(demo::ResetMouse(), -1);
    // With the left button down, a query that reached the driver would return 1. The 9s below
    // likewise show that both outputs are really written.
    mouse().SetButton(MouseDriver::kLeft, true);
    int16_t row = 9, col = 9;
    EXPECT_EQ(demo::GetMouseState(row, col), 0);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, 0);
}

// Pixels are given as x, y but cells as row, col, so the first number of one pair belongs with the
// second of the other.
struct ConversionCase {
    int x, y;
    int16_t row, col;
};

TEST_F(MouseInterfaceTest, DriverPixelsReadAsTextCellsInModeThree) {
    demo::ResetMouse();
    // A cell is pixel / 8 + 1 in both directions: 639 / 8 + 1 = 80 and 199 / 8 + 1 = 25. Pixel 7
    // is still in cell 1, and pixel 8 begins cell 2.
    for (const ConversionCase& c :
         {ConversionCase{0, 0, 1, 1}, ConversionCase{639, 199, 25, 80}, ConversionCase{8, 8, 2, 2},
          ConversionCase{7, 7, 1, 1}, ConversionCase{312, 96, 13, 40}}) {
        mouse().MoveTo(m(), c.x, c.y);
        int16_t row = 0, col = 0;
        demo::GetMouseState(row, col);
        EXPECT_EQ(row, c.row) << c.x << "," << c.y;
        EXPECT_EQ(col, c.col) << c.x << "," << c.y;
    }
}

TEST_F(MouseInterfaceTest, DriverPixelsReadAsTextCellsInModeTenH) {
    SetMode(0x10);
    demo::ResetMouse();
    ASSERT_EQ(demo::CellHeight(), 14);
    // Rows are now 14 pixels high, so 13 is still row 1, 14 is row 2 and 349 / 14 + 1 = 25.
    // Columns stay 8 wide.
    for (const ConversionCase& c : {ConversionCase{0, 13, 1, 1}, ConversionCase{0, 14, 2, 1},
                                    ConversionCase{639, 349, 25, 80}}) {
        mouse().MoveTo(m(), c.x, c.y);
        int16_t row = 0, col = 0;
        demo::GetMouseState(row, col);
        EXPECT_EQ(row, c.row) << c.y;
        EXPECT_EQ(col, c.col) << c.x;
    }
}

TEST_F(MouseInterfaceTest, CellHeightFollowsTheBiosDataArea) {
    struct Case {
        uint8_t rows_less_one, mode;
        uint16_t char_height;
        int16_t expected;
    };
    // The BIOS height counts only for a graphics mode such as 10h, 12h or 7Fh, and only if neither
    // it nor the rows byte is 0. Text modes and modes from 80h up give 8. Mode 4 gives 8 by either
    // path, as its characters are 8 high.
    const Case cases[] = {
        {24, 0x03, 16, 8},
        {24, 0x00, 16, 8},
        {24, 0x04, 8, 8},
        {24, 0x07, 14, 8},  // monochrome text on an EGA: 8-pixel driver rows, not 14
        {24, 0x10, 14, 14},
        {24, 0x12, 16, 16},
        {24, 0x7F, 14, 14},
        {24, 0x80, 14, 8},
        {24, 0x90, 14, 8},
        {24, 0xFF, 14, 8},
        {0, 0x10, 14, 8},
        {0, 0x03, 16, 8},
        {24, 0x10, 0, 8},  // no character height: a text cell, never a division by 0
    };
    for (const Case& c : cases) {
        // The bytes are written directly, with no mode set in between, so CellHeight has to read
        // them afresh on each call.
        m().WriteByte(pc::kBiosDataSegment, pc::kBdaRowsLessOne, c.rows_less_one);
        m().WriteByte(pc::kBiosDataSegment, pc::kBdaVideoMode, c.mode);
        m().WriteWord(pc::kBiosDataSegment, pc::kBdaCharHeight, c.char_height);
        // The braces turn the bytes into int, since a uint8_t would be printed as a character.
        EXPECT_EQ(demo::CellHeight(), c.expected) << "rows " << int{c.rows_less_one} << ", mode "
                                                  << int{c.mode} << ", height " << c.char_height;
    }
}

TEST_F(MouseInterfaceTest, NoRowsByteMeansEightPixelRowsInModeTenH) {
    SetMode(0x10);
    demo::ResetMouse();
    // Cleared after the reset, which shows that the row height is worked out when the position is
    // read and not remembered from the reset.
    m().WriteByte(pc::kBiosDataSegment, pc::kBdaRowsLessOne, 0);
    mouse().MoveTo(m(), 0, 16);
    int16_t row = 0, col = 0;
    demo::GetMouseState(row, col);
    EXPECT_EQ(row, 3);  // 16 / 8 + 1, not 16 / 14 + 1
}

TEST_F(MouseInterfaceTest, CellToPixelKeepsTheLowSixteenBitsOfTheProduct) {
    struct Case {
        int16_t row, col;
        uint16_t y, x;
    };
    // Each value is (cell - 1) * 8 cut to 16 bits. Cell 0 gives -8, or FFF8h. Cell -32768 gives
    // -262152, whose low word is FFF8h too, and 8193 gives 65536, which leaves 0.
    for (const Case& c : {Case{1, 1, 0, 0}, Case{13, 40, 96, 312}, Case{25, 80, 192, 632},
                          Case{0, 0, 0xFFF8, 0xFFF8}, Case{-32768, -32768, 0xFFF8, 0xFFF8},
                          Case{8193, 8193, 0, 0}}) {
        // CellToPixel overwrites its arguments, so it works on copies and the case keeps its cells
        // for the messages.
        int16_t row = c.row, col = c.col;
        demo::CellToPixel(row, col);
        EXPECT_EQ(static_cast<uint16_t>(row), c.y) << c.row;
        EXPECT_EQ(static_cast<uint16_t>(col), c.x) << c.col;
    }
}

TEST_F(MouseInterfaceTest, PixelToCellDividesUnsigned) {
    int16_t row = -1, col = -8;  // FFFFh, FFF8h
    demo::PixelToCell(row, col);
    // Both come to 8191 + 1 = 8192. Signed division would give 1 for the row and 0 for the column.
    EXPECT_EQ(row, static_cast<int16_t>(0xFFFF / 8 + 1));
    EXPECT_EQ(col, static_cast<int16_t>(0xFFF8 / 8 + 1));
}

TEST_F(MouseInterfaceTest, SetMousePositionAndRangeInCells) {
    demo::ResetMouse();
    // Recording starts after the reset, so the three calls counted below are one for the position
    // and two for the range.
    RecordDriverCalls();
    demo::SetMousePosition(13, 40);
    EXPECT_EQ(mouse().x(), 312);
    EXPECT_EQ(mouse().y(), 96);
    // The limits are the top-left pixels of the corner cells: column 80 ends at 79 * 8 = 632, not
    // 639, and row 25 at 24 * 8 = 192.
    demo::SetMouseRange(1, 1, 25, 80);
    EXPECT_EQ(mouse().min_x(), 0);
    EXPECT_EQ(mouse().max_x(), 632);
    EXPECT_EQ(mouse().min_y(), 0);
    EXPECT_EQ(mouse().max_y(), 192);
    ASSERT_EQ(calls_.size(), 3u);
    // The driver takes the two axes in separate calls, columns through function 7 and then rows
    // through function 8, each with the minimum in CX and the maximum in DX.
    EXPECT_EQ(calls_[1].ax, 0x07);
    EXPECT_EQ(calls_[1].cx, 0);
    EXPECT_EQ(calls_[1].dx, 632);
    EXPECT_EQ(calls_[2].ax, 0x08);
    EXPECT_EQ(calls_[2].cx, 0);
    EXPECT_EQ(calls_[2].dx, 192);
}

TEST_F(MouseInterfaceTest, PixelModePassesDriverPixelsBothWays) {
    demo::ResetMouse();
    demo::UsePixelCoordinates();
    demo::SetMousePosition(150, 333);  // Row is y, Col is x
    EXPECT_EQ(mouse().x(), 333);
    EXPECT_EQ(mouse().y(), 150);
    int16_t row = 0, col = 0;
    demo::GetMouseState(row, col);
    EXPECT_EQ(row, 150);
    EXPECT_EQ(col, 333);
    // The order is top, left, bottom, right. The pointer, at x 333 and y 150, is outside this
    // range and is pulled in to x 200 and y 100.
    demo::SetMouseRange(10, 20, 100, 200);
    EXPECT_EQ(mouse().min_x(), 20);
    EXPECT_EQ(mouse().max_x(), 200);
    EXPECT_EQ(mouse().min_y(), 10);
    EXPECT_EQ(mouse().max_y(), 100);
    demo::UseTextCoordinates();
    demo::GetMouseState(row, col);
    // Back in cells, the clamped pointer reads as row 100 / 8 + 1 = 13 and column 200 / 8 + 1 =
    // 26.
    EXPECT_EQ(row, 100 / 8 + 1);
    EXPECT_EQ(col, 200 / 8 + 1);
}

TEST_F(MouseInterfaceTest, SetTextCursorPassesTheMaskAsASum) {
    demo::ResetMouse();
    RecordDriverCalls();
    struct Case {
        int16_t fore, back, code;
        uint16_t mask;
    };
    // The mask is back * 4096 + fore * 256 + code in 16 bits, with no part masked first. 14 on 1
    // with code 224 gives 1000h + E00h + E0h = 1EE0h. Oversized parts carry upward: code 256 adds
    // one to the foreground, and foreground 16 adds one to the background. Foreground -1 fills the
    // whole upper byte.
    for (const Case& c :
         {Case{14, 1, 224, 0x1EE0}, Case{15, 4, 224, 0x4FE0}, Case{0, 0, 256, 0x0100},
          Case{16, 0, 0, 0x1000}, Case{7, 15, 65, 0xF741}, Case{-1, 0, 0, 0xFF00}}) {
        calls_.clear();
        demo::SetTextCursor(c.fore, c.back, c.code);
        ASSERT_EQ(calls_.size(), 1u);
        EXPECT_EQ(calls_[0].ax, 0x0A);
        EXPECT_EQ(calls_[0].bx, 0);
        EXPECT_EQ(calls_[0].cx, 0);
        EXPECT_EQ(calls_[0].dx, c.mask) << c.fore << "," << c.back << "," << c.code;
        EXPECT_EQ(mouse().cursor_mask(), c.mask);
        // A screen mask of 0 keeps nothing of the cell underneath, so the cursor mask alone
        // decides the character and its colours.
        EXPECT_EQ(mouse().screen_mask(), 0);
    }
}

TEST_F(MouseInterfaceTest, MasksHardwareCursorRatioSpeedAndPageReachTheDriver) {
    demo::ResetMouse();
    demo::SetCursorMasks(0x77FF, 0x7700);
    EXPECT_EQ(mouse().screen_mask(), 0x77FF);
    EXPECT_EQ(mouse().cursor_mask(), 0x7700);
    // The two scan lines are checked in the display controller as well, to show that the driver
    // passes them on to the adapter.
    demo::SetHardwareCursor(11, 12);
    EXPECT_TRUE(mouse().hardware_cursor());
    EXPECT_EQ(m().adapter().crtc.cursor_start, 11);
    EXPECT_EQ(m().adapter().crtc.cursor_end, 12);
    demo::SetMouseRatio(16, 8);  // vertical, horizontal
    EXPECT_EQ(mouse().vertical_ratio(), 16);
    EXPECT_EQ(mouse().horizontal_ratio(), 8);
    demo::SetDoubleSpeed(200);
    EXPECT_EQ(mouse().double_speed_threshold(), 200);
    demo::SetMousePage(1);
    // Without a mouse the answer would be -1, so 1 shows that the page went to the driver and came
    // back.
    EXPECT_EQ(demo::GetMousePage(), 1);
}

TEST_F(MouseInterfaceTest, ButtonResults) {
    demo::ResetMouse();
    int16_t row = 0, col = 0;
    mouse().SetButton(MouseDriver::kMiddle, true);
    EXPECT_EQ(demo::GetMouseState(row, col), 4);
    mouse().SetButton(MouseDriver::kMiddle, false);
    mouse().SetButton(MouseDriver::kLeft, true);
    mouse().SetButton(MouseDriver::kRight, true);
    // The bits are 1 for left, 2 for right and 4 for middle, so left and right together give 3.
    EXPECT_EQ(demo::GetMouseState(row, col), 3);
    mouse().SetButton(MouseDriver::kRight, false);
    mouse().SetButton(MouseDriver::kMiddle, true);
    // Each flag starts at a value other than the one expected, so a flag left unwritten shows up.
    // The left button is still down from above.
    int16_t left = 0, right = 9, middle = 0;
    demo::GetMouseFlags(left, right, middle, row, col);
    EXPECT_EQ(left, -1);
    EXPECT_EQ(right, 0);
    EXPECT_EQ(middle, -1);
}

TEST_F(MouseInterfaceTest, StateKeepsOnlyTheThreeButtonBits) {
    demo::ResetMouse();
    m().HookInterrupt(0x33, [](pc::Registers& regs) {
        if (regs.ax != 3) return false;
        // The low three bits of FFFAh are 010, so only the right button remains.
        regs.bx = 0xFFFA;
        return true;
    });
    int16_t row = 0, col = 0;
    EXPECT_EQ(demo::GetMouseState(row, col), 2);
}

TEST_F(MouseInterfaceTest, ButtonPressesCountAndGiveTheLastPressCell) {
    demo::ResetMouse();
    mouse().MoveTo(m(), 0, 0);
    mouse().SetButton(MouseDriver::kLeft, true);
    mouse().SetButton(MouseDriver::kLeft, false);
    // The second press is at another place, so the cell tells the last press from the first: 104 /
    // 8 + 1 = 14 and 320 / 8 + 1 = 41.
    mouse().MoveTo(m(), 320, 104);
    mouse().SetButton(MouseDriver::kLeft, true);
    int16_t row = 0, col = 0;
    EXPECT_EQ(demo::GetButtonPresses(0, row, col), 2);
    EXPECT_EQ(row, 14);
    EXPECT_EQ(col, 41);
    // Asking for the count also clears it, so the same question at once gives 0.
    EXPECT_EQ(demo::GetButtonPresses(0, row, col), 0);
    EXPECT_EQ(demo::GetButtonPresses(1, row, col), 0);
}

TEST_F(MouseInterfaceTest, WaitForReleaseReturnsWhenTheButtonsAreUp) {
    demo::ResetMouse();
    mouse().SetButton(MouseDriver::kRight, true);
    // WaitForRelease gives the host a turn on each pass of its wait, and the script lets the
    // button go on the fifth. Exactly five polls then show that the wait ends as soon as the
    // button is up.
    test::ScriptedHost host([](pc::Machine& machine, uint64_t poll) {
        if (poll == 5) machine.mouse().SetButton(MouseDriver::kRight, false);
    });
    m().SetHost(&host);
    demo::WaitForRelease();
    // The host is a local object, so the machine must let go of it before the test returns.
    m().SetHost(nullptr);
    EXPECT_EQ(host.polls(), 5u);
}

// Without a mouse every routine but the four that need none makes no driver call and yields
// zeros (and -1 for the page).
TEST_F(MouseInterfaceTest, WithoutAMouseNoRoutineCallsTheDriver) {
    // ResetMouse is never called here, so MouseFound is 0 although the machine has a driver. The
    // routines must stay idle because of the count, not because nobody would answer.
    RecordDriverCalls();
    mouse().SetButton(MouseDriver::kLeft, true);
    int16_t a = 7, b = 7, c = 7, d = 7, e = 7;
    const auto reset_outputs = [&] { a = b = c = d = e = 7; };
    struct Case {
        const char* name;
        // Routines that return nothing are wrapped to give 0. For them the result proves nothing,
        // and the evidence is the empty call record and the driver state checked at the end.
        std::function<int16_t()> call;
        int16_t result;
        int outputs;  // how many of a..e must come back 0
    };
    const Case cases[] = {
        {"ShowMouse",
         [] {
             demo::ShowMouse();
             return int16_t{0};
         },
         0, 0},
        {"HideMouse",
         [] {
             demo::HideMouse();
             return int16_t{0};
         },
         0, 0},
        {"GetMouseState", [&] { return demo::GetMouseState(a, b); }, 0, 2},
        {"GetMouseFlags",
         [&] {
             demo::GetMouseFlags(a, b, c, d, e);
             return int16_t{0};
         },
         0, 5},
        {"GetButtonPresses", [&] { return demo::GetButtonPresses(int16_t{0}, a, b); }, 0, 2},
        {"SetMousePosition",
         [] {
             demo::SetMousePosition(3, 3);
             return int16_t{0};
         },
         0, 0},
        {"SetMouseRange",
         [] {
             demo::SetMouseRange(1, 1, 2, 2);
             return int16_t{0};
         },
         0, 0},
        {"SetTextCursor",
         [] {
             demo::SetTextCursor(14, 1, 224);
             return int16_t{0};
         },
         0, 0},
        {"SetCursorMasks",
         [] {
             demo::SetCursorMasks(0, 0);
             return int16_t{0};
         },
         0, 0},
        {"SetHardwareCursor",
         [] {
             demo::SetHardwareCursor(1, 2);
             return int16_t{0};
         },
         0, 0},
        {"SetMouseRatio",
         [] {
             demo::SetMouseRatio(1, 2);
             return int16_t{0};
         },
         0, 0},
        {"SetDoubleSpeed",
         [] {
             demo::SetDoubleSpeed(9);
             return int16_t{0};
         },
         0, 0},
        {"WaitForRelease",
         [] {
             // The left button is still held, so this comes back only because the routine does not
             // wait without a mouse.
             demo::WaitForRelease();
             return int16_t{0};
         },
         0, 0},
        {"GetMousePage", [] { return demo::GetMousePage(); }, -1, 0},
        {"SetMousePage",
         [] {
             demo::SetMousePage(1);
             return int16_t{0};
         },
         0, 0},
    };
    // The order matches a to e, since a case checks the first k.outputs of them. Each call above
    // therefore has to fill its arguments from a onward.
    const int16_t* outputs[] = {&a, &b, &c, &d, &e};
    for (const Case& k : cases) {
        // Without this, zeros left by an earlier case would pass for outputs of the next one.
        reset_outputs();
        EXPECT_EQ(k.call(), k.result) << k.name;
        for (int i = 0; i < k.outputs; ++i) EXPECT_EQ(*outputs[i], 0) << k.name << " output " << i;
    }
    EXPECT_TRUE(calls_.empty()) << calls_.size() << " driver calls";
    // The default mask is still in place, so neither SetTextCursor nor SetCursorMasks changed the
    // driver.
    EXPECT_EQ(mouse().cursor_mask(), MouseDriver::kDefaultCursorMask);
    EXPECT_FALSE(mouse().visible());
}

TEST_F(MouseInterfaceTest, CoordinateModeNeedsNoMouse) {
    RecordDriverCalls();
    demo::UsePixelCoordinates();
    // The flag is a byte with every bit set for pixels and 0 for cells. It changes with no reset
    // before it, as it is the module's own and the driver is not told.
    EXPECT_EQ(demo::MouseModule().PixelMode, 255);
    demo::UseTextCoordinates();
    EXPECT_EQ(demo::MouseModule().PixelMode, 0);
    EXPECT_TRUE(calls_.empty());
}

}  // namespace
