// The mouse section end to end: a host that plays keys, moves and clicks whenever the program
// has settled, and checks the screens and the mouse cursor in between.
#include "driver/mouse_demo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "mouse/cursor_glyphs.h"
#include "platform/host/machine_handle.h"
#include "platform/host/program.h"
#include "platform/host/screen.h"
#include "platform/machine/machine.h"
#include "platform/seam/seam.h"
#include "tests/support/console_helpers.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/scripted_host.h"

namespace {

using pc::MouseDriver;
using test::AttrAt;
using test::CharAt;
using test::RowText;

// A key word holds the scan code in its high byte and the character in its low byte; 0x1E61 is
// scan code 0x1E with the letter a.
constexpr uint16_t kEnterKey = 0x1C0D, kEscKey = 0x011B, kAKey = 0x1E61;
// Attributes of the section's colours 7 and 1: reversed for the two status rows, normal elsewhere.
constexpr uint8_t kReverse = 0x71, kNormal = 0x17;

// The host's turn: runs each step once the program has settled: neither what the screen shows
// nor the keys waiting changed for a while. Stops the program when the steps run out.
class SettledSteps {
  public:
    using Step = std::function<void(pc::Machine&)>;
    // Steps are only queued here. They run later, in this order, from inside the program's
    // keyboard polls.
    void Add(Step step) { steps_.push_back(std::move(step)); }
    bool finished() const { return next_ == steps_.size(); }
    bool gave_up() const { return gave_up_; }

    void Turn(pc::Machine& machine, uint64_t poll) {
        // A screen that keeps changing would never count as settled, so this limit ends the run
        // and leaves a flag for Run to report.
        if (poll > kMaxPolls) {
            gave_up_ = true;
            machine.Stop();
            return;
        }
        // The watch needs the machine, which is first available here, so it is created on the
        // first turn.
        if (!screen_) screen_.emplace(machine);
        const int keys_waiting = machine.keyboard().waiting();
        // Changed() stands first so that it is called on every turn; behind the key test it could
        // be skipped, and an old change would be seen late.
        if (screen_->Changed().changed || keys_waiting != keys_waiting_) {
            quiet_ = 0;
            keys_waiting_ = keys_waiting;
        } else {
            ++quiet_;
        }
        if (quiet_ < kSettlePolls) return;
        // Each step is followed by a fresh count, so the program gets at least 40 quiet polls to
        // react before the next one runs.
        quiet_ = 0;
        // Reached one settled period after the last step, so the effect of that step is still
        // played out before the stop.
        if (finished()) {
            machine.Stop();
            return;
        }
        // The index moves on before the step runs. If the last step's key makes the section
        // return, finished() is already true.
        steps_[next_++](machine);
    }

  private:
    static constexpr int kSettlePolls = 40;
    static constexpr uint64_t kMaxPolls = 2'000'000;

    std::vector<Step> steps_;
    size_t next_ = 0;
    int quiet_ = 0;
    bool gave_up_ = false;
    std::optional<pc::ScreenWatch> screen_;
    int keys_waiting_ = 0;
};

// RunMouseSection is passed to RunProgram as a plain function and captures nothing, so its outcome
// is reported through this variable.
bool section_returned = false;

void RunMouseSection() {
    demo::DriverState& d = demo::Driver();
    d.FgColor = 7;
    d.BgColor = 1;
    d.PressKeyPrompt = "Press any key ...";
    demo::MouseDemo();
    // Reached when MouseDemo returns by itself; a Stop from the host unwinds the program past this
    // line and leaves the flag false.
    section_returned = true;
}

// Builds a script of user actions and checks, then plays it against the running section.
// Everything queued through Then waits until Run, so locals captured by reference must outlive
// that call, and loop variables have to be captured by value.
class MouseDemoTest : public test::MachineTest {
  protected:
    void Then(SettledSteps::Step step) { steps_.Add(std::move(step)); }
    void Key(uint16_t key) {
        Then([key](pc::Machine& m) { m.keyboard().Push(key); });
    }
    void Cell(int row, int col) {
        // Rows and columns count from 1 and cells are 8 by 8 mouse units: row 13, column 41
        // becomes x = 320, y = 96.
        Then([row, col](pc::Machine& m) { m.mouse().MoveTo(m, (col - 1) * 8, (row - 1) * 8); });
    }
    // Bit 0 is left, bit 1 right and bit 2 middle. Every button is set each time, so Buttons(0)
    // releases them all and Buttons(3) after Buttons(1) adds the right one.
    void Buttons(int bits) {
        Then([bits](pc::Machine& m) {
            for (int b = 0; b < MouseDriver::kButtons; ++b) {
                m.mouse().SetButton(static_cast<MouseDriver::Button>(b), (bits >> b & 1) != 0);
            }
        });
    }
    void Check(std::function<void()> check) {
        Then([check = std::move(check)](pc::Machine&) { check(); });
    }
    // Through the explanation into the running grid loop.
    void EnterGrid() { Key(kEnterKey); }
    // From the grid into the gallery, the buttons up.
    void EnterGallery() {
        EnterGrid();
        Key(kEscKey);
    }
    void Click(int bits = 1) {
        // Press and release are separate steps, so the program settles with the button down and
        // cannot miss the click.
        Buttons(bits);
        Buttons(0);
    }

    // Runs the section until it returns or the steps run out; every step must have run.
    void Run() {
        section_returned = false;
        m().SetHost(&host_);
        pc::RunProgram(m(), &RunMouseSection);
        // The host belongs to this fixture and is destroyed before the base class, so the machine
        // must let go of it first.
        m().SetHost(nullptr);
        EXPECT_FALSE(steps_.gave_up()) << "the program never settled\n" << Screen();
        // Without this check, a section that returned early would leave the remaining checks unrun
        // and the test would pass.
        EXPECT_TRUE(steps_.finished()) << "the section ended before the script\n" << Screen();
    }

    std::string Text(int row, int col, int length) {
        std::string text;
        for (int c = col; c < col + length; ++c) text += static_cast<char>(CharAt(m(), row, c));
        return text;
    }
    std::string Screen() { return front::TextDump(pc::MachineHandle(m())); }
    MouseDriver& mouse() { return m().mouse(); }
    // The high byte is the attribute, the low byte the character: 0x1E is yellow on blue, and 0x4F
    // in HeldMask is white on red.
    uint16_t ArrowMask(int code) { return static_cast<uint16_t>(0x1E00 | code); }
    uint16_t HeldMask(int code) { return static_cast<uint16_t>(0x4F00 | code); }

    // The read-out after the label: the button word, then the position field of 16 columns.
    std::string ButtonWordShown() { return Text(24, 46, 14); }
    std::string PositionShown() { return Text(24, 60, 16); }
    // Pads to the 16-column field. Row 13, column 41 fills it exactly, while row 1, column 8 gives
    // 14 characters and two blanks.
    static std::string Position(int row, int col) {
        std::string text = "Row=" + std::to_string(row) + "   Col=" + std::to_string(col) + " ";
        return text + std::string(16 - text.size(), ' ');
    }

    SettledSteps steps_;
    test::ScriptedHost host_{
        [this](pc::Machine& machine, uint64_t poll) { steps_.Turn(machine, poll); }};
};

TEST_F(MouseDemoTest, ExplanationThenGridWithTheFirstReadout) {
    Check([this] {
        EXPECT_EQ(RowText(m(), 16),
                  "  Press a key and we'll show how you can change the SHAPE of the MOUSE CURSOR.");
        EXPECT_EQ(RowText(m(), 22),
                  "      Call SetTextCursor (ForeGround, Background, MouseCharacter)");
        EXPECT_EQ(RowText(m(), 24),
                  "  Adding capabilities like this to your programs adds ONLY about 200 bytes!");
        EXPECT_FALSE(mouse().visible());
    });
    EnterGrid();
    Check([this] {
        EXPECT_EQ(RowText(m(), 1),
                  "              Move the mouse cursor around the CENTER of this grid.");
        EXPECT_EQ(RowText(m(), 3), "");
        EXPECT_EQ(RowText(m(), 4),
                  "             Also HOLD DOWN either mouse button, and then do the same.");
        // The horizontal arm spans 60 columns, with character 235 at the crossing in column 40.
        for (int col = 10; col <= 69; ++col) {
            EXPECT_EQ(CharAt(m(), 13, col), col == 40 ? 235 : 196) << col;
        }
        EXPECT_EQ(CharAt(m(), 13, 9), ' ');
        EXPECT_EQ(CharAt(m(), 13, 70), ' ');
        for (int row = 7; row <= 21; ++row) {
            // Row 13 holds the horizontal arm and its centre, checked above.
            if (row == 13) continue;
            EXPECT_EQ(CharAt(m(), row, 40), 179) << row;
        }
        EXPECT_EQ(CharAt(m(), 6, 40), ' ');
        EXPECT_EQ(CharAt(m(), 22, 40), ' ');
        EXPECT_EQ(Text(24, 2, 25), " A Mouse IS Installed.   ");
        EXPECT_EQ(Text(25, 2, 78),
                  " Press the Left OR Right mouse buttons (or both).    Press "
                  "<Escape> to Quit.  ");
        for (int row : {24, 25}) {
            EXPECT_EQ(AttrAt(m(), row, 1), kNormal) << row;
            EXPECT_EQ(AttrAt(m(), row, 80), kNormal) << row;
            for (int col = 2; col <= 79; ++col) EXPECT_EQ(AttrAt(m(), row, col), kReverse);
        }
        // The mouse starts in the middle of the screen: row 13, column 41.
        EXPECT_EQ(Text(24, 27, 19), "Button(s) pressed: ");
        EXPECT_EQ(ButtonWordShown(), std::string(14, ' '));
        EXPECT_EQ(PositionShown(), Position(13, 41));
        EXPECT_TRUE(mouse().visible());
        // A text-mode mouse cursor is the cell ANDed with the screen mask, then XORed with the
        // cursor mask. With a screen mask of 0 the cursor mask alone decides what is shown.
        EXPECT_EQ(mouse().screen_mask(), 0);
        EXPECT_EQ(mouse().cursor_mask(), ArrowMask(226));
        // The monogram glyph is loaded under the centre of the cross; the text cursor is hidden.
        const uint8_t* monogram = m().adapter().glyph(0, 235);
        // Glyphs take 16 bytes each, so this is the table entry with index 11, and 224 + 11 = 235
        // is the code it is loaded under.
        EXPECT_TRUE(std::equal(monogram, monogram + 16, demo::CursorGlyphs + 11 * 16));
        // Bit 5 of the VGA cursor start register switches the text cursor off.
        EXPECT_NE(m().adapter().crtc.cursor_start & 0x20, 0);
    });
    Key(kEscKey);
    // The first Escape leaves the grid, this one the gallery that follows.
    Key(kEscKey);
    Run();
    EXPECT_TRUE(section_returned);
}

TEST_F(MouseDemoTest, EachQuadrantHasItsArrow) {
    struct Case {
        int row, col, code;
    };
    // The first three cells touch the borders: rows up to 13 are the upper half and columns up to
    // 40 the left half. That gives 224 upper left, 225 lower left, 226 upper right and 227 lower
    // right.
    const Case cases[] = {{13, 40, 224}, {14, 40, 225}, {13, 41, 226}, {1, 80, 226},
                          {25, 1, 225},  {25, 80, 227}, {1, 1, 224},   {20, 41, 227}};
    EnterGrid();
    for (const Case& c : cases) {
        Cell(c.row, c.col);
        Check([this, c] {
            EXPECT_EQ(mouse().cursor_mask(), ArrowMask(c.code)) << c.row << "," << c.col;
            const auto cursor = mouse().text_cursor(m());
            ASSERT_TRUE(cursor.has_value());
            // text_cursor counts rows and columns from 0, the script from 1.
            EXPECT_EQ(cursor->row, c.row - 1);
            EXPECT_EQ(cursor->col, c.col - 1);
            EXPECT_EQ(PositionShown(), Position(c.row, c.col));
        });
    }
    Run();
}

TEST_F(MouseDemoTest, AHeldButtonTurnsTheCursorWhiteOnRedUntilTheMouseMovesOn) {
    EnterGrid();
    Cell(5, 5);
    Buttons(1);
    Check([this] {
        EXPECT_EQ(mouse().cursor_mask(), HeldMask(224));
        EXPECT_EQ(ButtonWordShown(), "Left          ");
    });
    Cell(20, 60);  // a new cell with the button held: the new arrow, still white on red
    Check([this] {
        EXPECT_EQ(mouse().cursor_mask(), HeldMask(227));
        EXPECT_EQ(PositionShown(), Position(20, 60));
    });
    Buttons(0);  // released without moving: nothing changes
    Check([this] {
        EXPECT_EQ(mouse().cursor_mask(), HeldMask(227));
        EXPECT_EQ(ButtonWordShown(), "Left          ");
    });
    // One column further in the same quadrant is enough: entering a new cell makes the program
    // read the buttons afresh, so the colour and the word change while the arrow stays 227.
    Cell(20, 61);
    Check([this] {
        EXPECT_EQ(mouse().cursor_mask(), ArrowMask(227));
        EXPECT_EQ(ButtonWordShown(), std::string(14, ' '));
        EXPECT_EQ(PositionShown(), Position(20, 61));
    });
    Run();
}

TEST_F(MouseDemoTest, TheReadoutNamesEveryButtonState) {
    // Indexed by the button bits, for example 5 = 1 + 4 for left and middle. Each word is padded
    // to 14 characters so that it wipes a longer one before it.
    const char* const words[8] = {"              ", "Left          ", "Right         ",
                                  "Left & right  ", "Middle        ", "Left & middle ",
                                  "Right & middle", "All three     "};
    EnterGrid();
    for (int bits = 1; bits <= 7; ++bits) {
        Buttons(bits);
        Check([this, bits, &words] {
            EXPECT_EQ(ButtonWordShown(), words[bits]) << bits;
            // Shifting drops the arrow code, which depends on the cell, and leaves the
            // white-on-red attribute.
            EXPECT_EQ(mouse().cursor_mask() >> 8, 0x4F) << bits;
        });
        Buttons(0);
        // A release alone does not refresh the read-out, so the mouse also moves, to a different
        // row (3 to 9) for each state.
        Cell(2 + bits, 2);
        Check([this, &words] { EXPECT_EQ(ButtonWordShown(), words[0]); });
    }
    Run();
}

TEST_F(MouseDemoTest, AShorterPositionBlanksWhatALongerOneLeft) {
    EnterGrid();
    Cell(25, 80);
    Check([this] { EXPECT_EQ(PositionShown(), "Row=25   Col=80 "); });
    Cell(1, 8);
    Check([this] {
        EXPECT_EQ(PositionShown(), "Row=1   Col=8   ");
        // The position field ends at column 75, so these are the bar's last four columns, which
        // have to stay blank as well.
        EXPECT_EQ(Text(24, 76, 4), "    ");
        for (int col = 60; col <= 79; ++col) EXPECT_EQ(AttrAt(m(), 24, col), kReverse) << col;
    });
    Run();
}

TEST_F(MouseDemoTest, OtherKeysAreSwallowedByTheGrid) {
    EnterGrid();
    std::string before;
    // The dump is taken when the step runs, not while the script is being built, so it shows the
    // settled grid.
    Check([this, &before] { before = Screen(); });
    Key(kAKey);
    Key(0x3B00);  // F1
    Check([this, &before] {
        EXPECT_EQ(Screen(), before);
        EXPECT_EQ(m().keyboard().waiting(), 0);
        EXPECT_TRUE(mouse().visible());
    });
    Run();
}

TEST_F(MouseDemoTest, EscapeWithAButtonHeldWaitsForTheReleaseBeforeTheGallery) {
    EnterGrid();
    Buttons(2);
    // Escape arrives while the right button is down. The mouse is hidden at once, but the grid
    // stays on screen until the release, so the held button cannot count as a click in the
    // gallery.
    Key(kEscKey);
    Check([this] {
        EXPECT_FALSE(mouse().visible());
        EXPECT_EQ(RowText(m(), 1),
                  "              Move the mouse cursor around the CENTER of this grid.");
    });
    Buttons(0);
    Check([this] {
        EXPECT_EQ(RowText(m(), 2),
                  "  In this part of the demo, we'll show you MANY different mouse cursors.");
        EXPECT_TRUE(mouse().visible());
        EXPECT_EQ(mouse().cursor_mask(), ArrowMask(224));
    });
    Run();
}

TEST_F(MouseDemoTest, EscapeBeforeTheFirstPassWritesNoReadout) {
    std::vector<uint16_t> functions;
    // Records the function number of each mouse call; returning false passes the call on to the
    // driver, so the section behaves as usual.
    m().HookInterrupt(0x33, [&functions](pc::Registers& regs) {
        functions.push_back(regs.ax);
        return false;
    });
    // Both keys go in during one step, so Escape is already waiting when the grid loop starts. Two
    // separate steps would let the loop draw a read-out in between.
    Then([](pc::Machine& m) {
        m.keyboard().Push(kEnterKey);  // ends the explanation
        m.keyboard().Push(kEscKey);    // waits for the grid loop
    });
    Check([this, &functions] {
        EXPECT_EQ(RowText(m(), 4),
                  "  Each time you click EITHER mouse button, we'll change cursors.  There are");
        // Reset, show, the wait for the buttons; then no state read and no cursor set before
        // the grid hides the mouse.
        ASSERT_GE(functions.size(), 5u);
        // Function 0 resets, 1 shows, 2 hides and 3 reads position and buttons. The last 3 comes
        // after the hide, from the wait for released buttons.
        EXPECT_EQ(std::vector<uint16_t>(functions.begin(), functions.begin() + 5),
                  (std::vector<uint16_t>{0x00, 0x01, 0x03, 0x02, 0x03}));
    });
    Run();
}

TEST_F(MouseDemoTest, GalleryFirstClickShowsCode225Large) {
    EnterGallery();
    Check([this] {
        EXPECT_EQ(RowText(m(), 1), "");
        EXPECT_EQ(RowText(m(), 5),
                  "  about 27 in all (although many are Function Keys F1 - F10.  <Escape> = QUIT");
        for (int row = 6; row <= 25; ++row) EXPECT_EQ(RowText(m(), row), "") << row;
        EXPECT_EQ(mouse().cursor_mask(), ArrowMask(224));
    });
    Click();
    Check([this] {
        EXPECT_EQ(mouse().cursor_mask(), ArrowMask(225));
        EXPECT_TRUE(mouse().visible());
        // The field fills rows 9 to 23 with the current cursor character, leaving a blank window
        // of 7 rows by 39 columns in the middle.
        for (int row = 9; row <= 23; ++row) {
            for (int col = 1; col <= 80; ++col) {
                const bool window = row >= 13 && row <= 19 && col >= 20 && col <= 58;
                ASSERT_EQ(CharAt(m(), row, col), window ? ' ' : 225) << row << "," << col;
                ASSERT_EQ(AttrAt(m(), row, col), kNormal) << row << "," << col;
            }
        }
        EXPECT_EQ(RowText(m(), 8), "");
        EXPECT_EQ(RowText(m(), 24), "");
        EXPECT_EQ(RowText(m(), 25), "");
    });
    Run();
}

TEST_F(MouseDemoTest, TwentyNineClicksCycleBackTo224AndNeverShow253) {
    EnterGallery();
    for (int click = 1; click <= 30; ++click) {
        Click(click % 2 == 0 ? 4 : 1);  // the middle button counts too
        // Click 28 gives 252, click 29 wraps to 224 and click 30 gives 225, so 253 is not reached.
        const int expected = 224 + click % 29;
        Check([this, expected] {
            EXPECT_EQ(mouse().cursor_mask(), ArrowMask(expected));
            // The first and last cells of the field stand for the whole of it here.
            EXPECT_EQ(CharAt(m(), 9, 1), expected);
            EXPECT_EQ(CharAt(m(), 23, 80), expected);
        });
    }
    Run();
}

TEST_F(MouseDemoTest, HoldingOrPressingTwoButtonsGivesOneStep) {
    EnterGallery();
    Buttons(1);
    // A step needs all buttons up before the next press, so going from one held button to two
    // leaves the cursor at 225.
    Buttons(3);  // a second button joins while the first is held
    Check([this] { EXPECT_EQ(mouse().cursor_mask(), ArrowMask(225)); });
    Buttons(0);
    Buttons(7);  // three at once
    Buttons(0);
    Check([this] { EXPECT_EQ(mouse().cursor_mask(), ArrowMask(226)); });
    Run();
}

TEST_F(MouseDemoTest, BetweenClicksOnlyTheMouseCursorMoves) {
    EnterGallery();
    Click();
    std::string before;
    Check([this, &before] { before = Screen(); });
    Cell(3, 3);
    Cell(24, 79);
    // A key other than Escape must not advance the gallery either.
    Key(kAKey);
    Check([this, &before] {
        // The dump has to match although the pointer was moved across the screen, so no text was
        // redrawn.
        EXPECT_EQ(Screen(), before);
        EXPECT_EQ(mouse().cursor_mask(), ArrowMask(225));
    });
    Run();
}

TEST_F(MouseDemoTest, EscapeTypedDuringAClickEndsTheGalleryAfterTheRelease) {
    EnterGallery();
    Buttons(1);
    Key(kEscKey);
    Check([this] {
        // Escape is already typed, but the section must still be waiting for the release.
        EXPECT_FALSE(section_returned);
        EXPECT_EQ(CharAt(m(), 9, 1), 225);
    });
    Then([](pc::Machine& m) { m.mouse().SetButton(MouseDriver::kLeft, false); });
    Run();
    EXPECT_TRUE(section_returned);
    EXPECT_FALSE(mouse().visible());
    EXPECT_EQ(CharAt(m(), 9, 1), 225);  // the last field stays
}

TEST_F(MouseDemoTest, WithoutAMouseDriverTheSectionApologisesAndReturns) {
    pc::Machine::Options options;
    options.mouse = false;
    // Replaces the fixture's machine by one without a mouse driver. This has to come before Run,
    // which attaches the host to the current machine.
    Use(options);
    Check([this] {
        EXPECT_NE(RowText(m(), 2), "");  // the banner
        EXPECT_EQ(RowText(m(), 16), "");
        EXPECT_EQ(RowText(m(), 17), "Sorry, I couldn't find or initialize the mouse.");
        EXPECT_EQ(RowText(m(), 18), "Press any key ...");
        // The prompt has 17 characters and no line end, so the cursor waits in column 18.
        EXPECT_EQ(test::CursorOf(m()), (test::Cursor{18, 18}));
    });
    Key(kEnterKey);
    Run();
    EXPECT_TRUE(section_returned);
}

TEST_F(MouseDemoTest, AResetThatFindsNoButtonsStillRunsButShowsNoMouse) {
    // Answers the reset itself: AX = 0xFFFF says a driver is present, BX = 0 reports no buttons.
    // Returning true keeps the real driver from answering; other functions pass through.
    m().HookInterrupt(0x33, [](pc::Registers& regs) {
        if (regs.ax != 0) return false;
        regs.ax = 0xFFFF;
        regs.bx = 0;
        return true;
    });
    EnterGrid();
    Cell(3, 3);
    Buttons(1);
    Check([this] {
        EXPECT_EQ(RowText(m(), 1),
                  "              Move the mouse cursor around the CENTER of this grid.");
        // Columns 27 to 79, from the button label to the end of the bar, stay blank although the
        // mouse moved and a button is down.
        EXPECT_EQ(Text(24, 27, 53), std::string(53, ' '));  // no read-out
        EXPECT_FALSE(mouse().visible());
    });
    Buttons(0);
    Key(kEscKey);
    // The click is made in the gallery, where it must not draw a field of characters; row 9 would
    // be the first to show one.
    Click();
    Check([this] {
        EXPECT_EQ(RowText(m(), 2),
                  "  In this part of the demo, we'll show you MANY different mouse cursors.");
        EXPECT_EQ(RowText(m(), 9), "");  // no click reaches the gallery
        EXPECT_FALSE(mouse().visible());
    });
    // Keys still work without a usable mouse, so Escape is enough to leave the gallery.
    Key(kEscKey);
    Run();
    EXPECT_TRUE(section_returned);
}

}  // namespace
