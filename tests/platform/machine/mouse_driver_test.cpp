// The INT 33h driver as a program sees it through the interrupt, and the host side that moves
// the mouse and presses its buttons.
#include "platform/machine/mouse_driver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>

#include "platform/host/frame.h"
#include "platform/host/scanout.h"
#include "platform/host/screen.h"
#include "platform/machine/machine.h"
#include "platform/seam/seam.h"
#include "tests/support/console_helpers.h"
#include "tests/support/interrupt_helpers.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/scripted_host.h"

namespace {

using pc::MouseDriver;

// The number that names a button in BX.
uint16_t Number(pc::MouseButton button) {
    return static_cast<uint16_t>(button);
}

// The program's side goes through the interrupt with Call, and the host's side goes straight to
// the driver with MoveTo and SetButton. Results are read from the returned registers or from the
// driver's own state.
class MouseDriverTest : public test::MachineTest {
  protected:
    pc::Registers Call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
        return test::Raise(0x33, ax, bx, cx, dx);
    }
    MouseDriver& mouse() { return m().mouse(); }
    // The mode alone in AX leaves AH at 0, which is the set mode function of INT 10h.
    void SetMode(uint8_t mode) { test::Raise(0x10, mode); }
};

TEST_F(MouseDriverTest, ResetReportsThreeButtonsAndStartsHiddenCentredWithDefaultMasks) {
    // Counter, masks and horizontal range are all moved off their defaults first, so that the
    // values below can only come from the reset.
    Call(0x01);
    Call(0x0A, 0, 0x1234, 0x5678);
    Call(0x07, 0, 100, 200);
    const pc::Registers regs = Call(0x00);
    EXPECT_EQ(regs.ax, 0xFFFF);
    EXPECT_EQ(regs.bx, 3);
    EXPECT_FALSE(mouse().visible());
    EXPECT_EQ(mouse().show_counter(), -1);
    // Half of 640 by 200, the size that the ranges 0 to 639 and 0 to 199 cover.
    EXPECT_EQ(mouse().x(), 320);
    EXPECT_EQ(mouse().y(), 100);
    EXPECT_EQ(mouse().screen_mask(), 0x77FF);
    EXPECT_EQ(mouse().cursor_mask(), 0x7700);
    EXPECT_EQ(mouse().min_x(), 0);
    EXPECT_EQ(mouse().max_x(), 639);
    EXPECT_EQ(mouse().min_y(), 0);
    EXPECT_EQ(mouse().max_y(), 199);
}

TEST_F(MouseDriverTest, ResetInModeTenHCoversTheWholeGraphicsScreen) {
    SetMode(0x10);
    Call(0x00);
    EXPECT_EQ(mouse().max_x(), 639);
    EXPECT_EQ(mouse().max_y(), 349);
    EXPECT_EQ(mouse().x(), 320);
    EXPECT_EQ(mouse().y(), 175);
    mouse().MoveTo(m(), 639, 349);
    const pc::Registers regs = Call(0x03);
    EXPECT_EQ(regs.cx, 639);
    EXPECT_EQ(regs.dx, 349);
}

TEST_F(MouseDriverTest, ModeSetNoticeMovesTheRangesToTheNewScreen) {
    Call(0x00);
    SetMode(0x10);
    // The notice comes after the mode set because the driver takes the new screen's size from the
    // machine.
    mouse().OnModeSet(m());
    EXPECT_EQ(mouse().max_y(), 349);
    // Row 340 fits the 350 lines of mode 10h but not the 200 of mode 3, so the second notice has
    // to pull the position to 199 along with the range.
    mouse().MoveTo(m(), 10, 340);
    SetMode(0x03);
    mouse().OnModeSet(m());
    EXPECT_EQ(mouse().max_y(), 199);
    EXPECT_EQ(mouse().y(), 199);
}

TEST_F(MouseDriverTest, ShowCounterShowsOnlyAtZeroAndShowNeverRaisesItAboveZero) {
    Call(0x00);
    // The counter is -1 after a reset, so one extra hide needs two shows before the cursor
    // appears.
    Call(0x02);  // -2
    Call(0x01);  // -1
    EXPECT_FALSE(mouse().visible());
    Call(0x01);  // 0
    EXPECT_TRUE(mouse().visible());
    Call(0x01);  // stays 0
    Call(0x01);
    EXPECT_EQ(mouse().show_counter(), 0);
    Call(0x02);  // one hide hides again
    EXPECT_FALSE(mouse().visible());
}

TEST_F(MouseDriverTest, HideManyTimesKeepsTheCounterBounded) {
    Call(0x00);
    // Without a floor the counter would reach -40001, which does not fit in 16 bits; wrapped
    // round, it could turn positive and show the cursor.
    for (int i = 0; i < 40000; ++i) Call(0x02);
    EXPECT_GE(mouse().show_counter(), -32768);
    EXPECT_FALSE(mouse().visible());
}

TEST_F(MouseDriverTest, StatusGivesButtonsAndPosition) {
    Call(0x00);
    mouse().MoveTo(m(), 100, 50);
    mouse().SetButton(MouseDriver::kLeft, true);
    mouse().SetButton(MouseDriver::kMiddle, true);
    const pc::Registers regs = Call(0x03);
    // One bit for each button held: left is 1 and middle is 4, which makes 5.
    EXPECT_EQ(regs.bx, 5);
    EXPECT_EQ(regs.cx, 100);
    EXPECT_EQ(regs.dx, 50);
}

TEST_F(MouseDriverTest, SetPositionIsHeldInsideTheRanges) {
    Call(0x00);
    struct Case {
        int16_t x, y;
        int expected_x, expected_y;
    };
    // Negative positions travel as 16-bit patterns, -5 as 0xFFFB. Read as unsigned that would be
    // 65531 and be held at 639, where the signed reading gives 0.
    for (const Case& c : {Case{10, 20, 10, 20}, Case{-5, -1, 0, 0}, Case{700, 300, 639, 199},
                          Case{32767, -32768, 639, 0}}) {
        Call(0x04, 0, static_cast<uint16_t>(c.x), static_cast<uint16_t>(c.y));
        EXPECT_EQ(mouse().x(), c.expected_x) << c.x;
        EXPECT_EQ(mouse().y(), c.expected_y) << c.y;
    }
}

TEST_F(MouseDriverTest, RangesSwapReversedLimitsAndClampThePosition) {
    Call(0x00);
    Call(0x04, 0, 600, 150);
    // The limits are put in order first, to 100 and 400, and then the position at 600 is pulled to
    // the nearer end.
    Call(0x07, 0, 400, 100);  // reversed
    EXPECT_EQ(mouse().min_x(), 100);
    EXPECT_EQ(mouse().max_x(), 400);
    EXPECT_EQ(mouse().x(), 400);
    Call(0x08, 0, 20, 80);
    EXPECT_EQ(mouse().min_y(), 20);
    EXPECT_EQ(mouse().max_y(), 80);
    EXPECT_EQ(mouse().y(), 80);
    mouse().MoveTo(m(), 0, 0);  // the host's moves are held in the ranges too
    EXPECT_EQ(mouse().x(), 100);
    EXPECT_EQ(mouse().y(), 20);
    mouse().MoveTo(m(), 1000, 1000);
    EXPECT_EQ(mouse().x(), 400);
    EXPECT_EQ(mouse().y(), 80);
}

TEST_F(MouseDriverTest, PressAndReleaseCountsPerButtonWithLastPositionClearedByTheCall) {
    Call(0x00);
    mouse().MoveTo(m(), 8, 16);
    mouse().SetButton(MouseDriver::kRight, true);
    mouse().SetButton(MouseDriver::kRight, true);  // still held: not a new press
    mouse().SetButton(MouseDriver::kRight, false);
    // The second press happens elsewhere, so the last press (80, 40) can be told from the only
    // release (8, 16).
    mouse().MoveTo(m(), 80, 40);
    mouse().SetButton(MouseDriver::kRight, true);

    // AX has the buttons held now, BX the presses counted since the last such call, CX and DX the
    // place of the last one. Asking clears the count but not the place.
    pc::Registers regs = Call(0x05, Number(MouseDriver::kRight));
    EXPECT_EQ(regs.ax, 2);  // right held now
    EXPECT_EQ(regs.bx, 2);
    EXPECT_EQ(regs.cx, 80);
    EXPECT_EQ(regs.dx, 40);
    regs = Call(0x05, Number(MouseDriver::kRight));
    EXPECT_EQ(regs.bx, 0);
    EXPECT_EQ(regs.cx, 80);  // the last press position stays

    regs = Call(0x05, Number(MouseDriver::kLeft));
    EXPECT_EQ(regs.bx, 0);

    // Releases have a count of their own: the two 05h calls for this button have not cleared it.
    regs = Call(0x06, Number(MouseDriver::kRight));
    EXPECT_EQ(regs.bx, 1);
    EXPECT_EQ(regs.cx, 8);
    EXPECT_EQ(regs.dx, 16);
    EXPECT_EQ(Call(0x06, Number(MouseDriver::kRight)).bx, 0);
}

TEST_F(MouseDriverTest, PressDataForAnUnknownButtonGivesZeros) {
    Call(0x00);
    mouse().SetButton(MouseDriver::kLeft, true);
    for (const uint16_t button :
         {uint16_t{3}, uint16_t{0x7FFF}, uint16_t{0x8000}, uint16_t{0xFFFF}}) {
        // CX and DX go in filled, so the zeros must come from the call. 0x8000 and 0xFFFF are
        // negative as signed numbers, so a check against the upper end alone would let them
        // through as an index. AX still tells that the left button is held.
        const pc::Registers regs = Call(0x05, button, 0x1111, 0x2222);
        EXPECT_EQ(regs.ax, 1) << button;
        EXPECT_EQ(regs.bx, 0) << button;
        EXPECT_EQ(regs.cx, 0) << button;
        EXPECT_EQ(regs.dx, 0) << button;
    }
    EXPECT_EQ(Call(0x05, Number(MouseDriver::kLeft)).bx, 1);  // untouched by the bad calls
}

TEST_F(MouseDriverTest, SoftwareTextCursorTakesBothMasks) {
    Call(0x00);
    Call(0x0A, 0, 0x0000, 0x1EE0);
    EXPECT_EQ(mouse().screen_mask(), 0x0000);
    EXPECT_EQ(mouse().cursor_mask(), 0x1EE0);
    EXPECT_FALSE(mouse().hardware_cursor());
}

TEST_F(MouseDriverTest, HardwareTextCursorSetsTheCrtcScanLinesAndFollowsTheMouse) {
    Call(0x00);
    // BX = 1 chooses the hardware cursor, and CX and DX are then its first and last scan line
    // instead of masks.
    Call(0x0A, 1, 6, 7);
    EXPECT_TRUE(mouse().hardware_cursor());
    EXPECT_EQ(m().adapter().crtc.cursor_start, 6);
    EXPECT_EQ(m().adapter().crtc.cursor_end, 7);
    Call(0x01);
    // A cell is 8 by 8 mouse units: 24 / 8 is column 3 and 16 / 8 is row 2. While the hardware
    // cursor is in use the driver gives no text cell to draw.
    mouse().MoveTo(m(), 24, 16);  // row 2, column 3 (0-based)
    EXPECT_EQ(m().adapter().crtc.cursor_location, 2 * 80 + 3);
    EXPECT_FALSE(mouse().text_cursor(m()).has_value());
    Call(0x0A, 1, 0xFFFF, 0xFFFF);  // out of range lines are cut to the register's field
    EXPECT_EQ(m().adapter().crtc.cursor_start, 0x1F);
    EXPECT_EQ(m().adapter().crtc.cursor_end, 0x1F);
}

TEST_F(MouseDriverTest, RatioThresholdAndPageAreKept) {
    Call(0x00);
    Call(0x0F, 0, 4, 12);
    EXPECT_EQ(mouse().horizontal_ratio(), 4);
    EXPECT_EQ(mouse().vertical_ratio(), 12);
    Call(0x13, 0, 0, 300);
    EXPECT_EQ(mouse().double_speed_threshold(), 300);
    // Zero does not become the threshold; it brings back 64.
    Call(0x13, 0, 0, 0);
    EXPECT_EQ(mouse().double_speed_threshold(), 64);
    Call(0x1D, 1);
    EXPECT_EQ(Call(0x1E).bx, 1);
    // Function 21h resets the driver as well, so the page set to 1 above is 0 again.
    const pc::Registers regs = Call(0x21);
    EXPECT_EQ(regs.ax, 0xFFFF);
    EXPECT_EQ(mouse().page(), 0);
}

TEST_F(MouseDriverTest, UnknownFunctionsLeaveTheRegisters) {
    const pc::Registers regs = Call(0x4455, 1, 2, 3);
    EXPECT_EQ(regs.ax, 0x4455);
    EXPECT_EQ(regs.bx, 1);
    EXPECT_EQ(regs.cx, 2);
    EXPECT_EQ(regs.dx, 3);
}

TEST_F(MouseDriverTest, TextCursorIsTheCellUnderTheMouseOnlyWhileShownInTextModes) {
    Call(0x00);
    Call(0x0A, 0, 0, 0x1EE0);
    EXPECT_FALSE(mouse().text_cursor(m()).has_value());
    Call(0x01);
    // The far corner gives the last cell: 199 / 8 is row 24 and 639 / 8 is column 79.
    mouse().MoveTo(m(), 639, 199);
    const auto cursor = mouse().text_cursor(m());
    ASSERT_TRUE(cursor.has_value());
    EXPECT_EQ(cursor->row, 24);
    EXPECT_EQ(cursor->col, 79);
    EXPECT_EQ(cursor->screen_mask, 0);
    EXPECT_EQ(cursor->cursor_mask, 0x1EE0);
    SetMode(0x10);
    EXPECT_FALSE(mouse().text_cursor(m()).has_value());
}

TEST_F(MouseDriverTest, TextCursorIsNothingWhereTheRangesLeaveTheScreen) {
    Call(0x00);
    Call(0x01);
    // The limits are signed, so 0xFF00 is -256 and the position may lie off the screen on each
    // side.
    Call(0x07, 0, 0xFF00, 0x7FFF);  // -256 to 32767
    Call(0x08, 0, 0xFF00, 0x7FFF);
    for (int x : {-256, -1, 0, 639, 640, 32767}) {
        mouse().MoveTo(m(), x, x);
        const auto cursor = mouse().text_cursor(m());
        // The same number serves as x and y, and the 200 lines run out before the 640 columns. So
        // 639 is a valid column but no valid row, and there is no cursor.
        const bool on_screen = x >= 0 && x < 200;
        EXPECT_EQ(cursor.has_value(), on_screen) << x;
    }
}

TEST_F(MouseDriverTest, WhatTheCursorShowsChangingIsNotedAsADisplayChange) {
    Call(0x00);
    Call(0x0A, 0, 0, 0x1EE0);
    struct Step {
        const char* what;
        std::function<void()> act;
        bool changes;
    };
    // The order matters, as each step starts from what the one before left. From (16, 16) to (17,
    // 23) stays in cell 2, 2, while (24, 16) is column 3 and so a change.
    const Step steps[] = {
        {"move while hidden", [this] { mouse().MoveTo(m(), 16, 16); }, false},
        {"show", [this] { Call(0x01); }, true},
        {"move within the cell", [this] { mouse().MoveTo(m(), 17, 23); }, false},
        {"move to another cell", [this] { mouse().MoveTo(m(), 24, 16); }, true},
        {"set position", [this] { Call(0x04, 0, 100, 100); }, true},
        {"same masks", [this] { Call(0x0A, 0, 0, 0x1EE0); }, false},
        {"new masks", [this] { Call(0x0A, 0, 0, 0x4FE0); }, true},
        {"press", [this] { mouse().SetButton(MouseDriver::kLeft, true); }, false},
        {"hide", [this] { Call(0x02); }, true},
        {"masks while hidden", [this] { Call(0x0A, 0, 0, 0x1EE1); }, false},
    };
    pc::ScreenWatch screen(m());
    for (const Step& step : steps) {
        step.act();
        // Each check covers the time since the one before it, so a change is put down to its own
        // step.
        EXPECT_EQ(screen.Changed().changed, step.changes) << step.what;
    }
}

TEST_F(MouseDriverTest, PollsTheHostOnStatusCalls) {
    // The status call and the button call each give the host one turn, so a program that loops on
    // either still lets the mouse move.
    test::ScriptedHost host([](pc::Machine&, uint64_t) {});
    m().SetHost(&host);
    Call(0x03);
    Call(0x05, 0);
    EXPECT_EQ(host.polls(), 2u);
    m().SetHost(nullptr);
}

// Every function with extreme register values: the cursor the scanout draws stays on the
// screen, the position inside the ranges, and nothing reads or writes outside the machine.
TEST_F(MouseDriverTest, BadRegisterValuesStayInsideTheMachine) {
    // Small numbers and the edges of the signed and unsigned 16-bit ranges, where a wrong sign or
    // a missing bound shows first.
    const uint16_t values[] = {0, 1, 2, 0x7FFF, 0x8000, 0xFFFF};
    pc::Frame frame;
    for (uint16_t function = 0; function <= 0x24; ++function) {
        if (function == 0x00 || function == 0x21) continue;  // a reset would undo the rest
        for (uint16_t bx : values) {
            for (uint16_t cx : values) {
                for (uint16_t dx : values) {
                    // Each combination starts from a reset driver with the cursor shown, so a
                    // failure depends on this one call and not on those before it.
                    Call(0x00);
                    Call(0x01);
                    Call(function, bx, cx, dx);
                    ASSERT_GE(mouse().x(), mouse().min_x());
                    ASSERT_LE(mouse().x(), mouse().max_x());
                    ASSERT_GE(mouse().y(), mouse().min_y());
                    ASSERT_LE(mouse().y(), mouse().max_y());
                    if (const auto cursor = mouse().text_cursor(m())) {
                        ASSERT_GE(cursor->row, 0);
                        ASSERT_LT(cursor->row, 25);
                        ASSERT_GE(cursor->col, 0);
                        ASSERT_LT(cursor->col, 80);
                    }
                }
            }
        }
        // Drawn once for each function, with the state that its last combination, 0xFFFF in all
        // three registers, has left.
        pc::Scanout(m(), frame);
    }
}

}  // namespace
