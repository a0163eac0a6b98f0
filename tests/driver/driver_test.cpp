/*
 * Runs the demo's start-up, key wait, colour pairs, status bar and closing screen on an emulated
 * machine and compares the text, attributes and cursor they leave with fixed expectations. Some
 * tests run a whole program through RunProgram, others call a single driver routine on the
 * fixture's machine. Where the program waits for a key, a ScriptedHost callback gets the running
 * poll number and either pushes keys or stops the machine, so timing is counted in polls, not in
 * seconds. The colours and the prompt live in the shared demo::Driver() state, so a test that
 * bypasses ProgramStart sets FgColor and BgColor itself before it draws.
 */
#include "driver/driver.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "display/console.h"
#include "platform/host/machine_handle.h"
#include "platform/host/program.h"
#include "tests/support/console_helpers.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/scripted_host.h"

namespace {

using test::AttrAt;
using test::Cell;
using test::Cursor;
using test::CursorOf;
using test::RowText;

// The four texts are expected on rows 17, 20, 22 and 24. They are compared whole, so the leading
// spaces count, and the length of kIntro7 also gives the final cursor column.
const std::string kIntro1 =
    " Here are some advanced options we were unable to discuss in our Vortiq article.";
const std::string kIntro3 = "  When you press a key, we'll demonstrate TWO things:";
const std::string kIntro5 =
    "  1. How easy it is to change the shape of the MOUSE CURSOR (using text fonts).";
const std::string kIntro7 = "  2. How you can use TEXT FONTS in graphics mode.";

class DemoSequence : public test::MachineTest {};

TEST_F(DemoSequence, WithoutEgaOrVgaOnlyTheMessageIsShown) {
    for (const pc::AdapterProfile profile :
         {pc::AdapterProfile::Cga, pc::AdapterProfile::Mda, pc::AdapterProfile::Hercules}) {
        SCOPED_TRACE(std::string(pc::AdapterProfileName(profile)));
        Use(profile);
        // Monochrome and colour adapters keep their text in different segments, so the attribute
        // check below must read the one that belongs to the profile.
        const uint16_t segment =
            pc::IsMonochrome(profile) ? pc::kMonoTextSegment : pc::kColourTextSegment;
        const pc::ProgramOutcome outcome = pc::RunProgram(m(), demo::ProgramStart);
        ASSERT_TRUE(outcome.exit_code.has_value());
        EXPECT_EQ(*outcome.exit_code, 0);
        EXPECT_EQ(RowText(m(), 1),
                  "   Sorry, this is a demo of features only available on EGA or VGA monitor.");
        for (int row = 2; row <= 25; ++row) {
            EXPECT_EQ(RowText(m(), row), "") << row;
        }
        // The high byte of a cell is its attribute. 0x07 is grey on black, so the refusal is
        // printed before the program's own pair, 0x17, is applied.
        EXPECT_EQ(Cell(m(), 1, 4, segment) >> 8, 0x07) << "start-up colours";
        EXPECT_EQ((CursorOf(m())), (Cursor{3, 1})) << "the message and one empty line";
        EXPECT_EQ(m().polls(), 0u) << "no key is awaited";
    }
}

TEST_F(DemoSequence, IntroductionScreen) {
    // Stopping at the first poll freezes the introduction as drawn, because the keyboard is first
    // polled in its key wait.
    test::ScriptedHost host([](pc::Machine& machine, uint64_t) { machine.Stop(); });
    m().SetHost(&host);
    const pc::ProgramOutcome outcome = pc::RunProgram(m(), demo::ProgramStart);
    ASSERT_TRUE(outcome.stopped) << "stopped in the key wait";
    // The prompt text is filled in after the wait, so an empty string marks a wait that is still
    // running.
    EXPECT_EQ(demo::Driver().PressKeyPrompt, "") << "the key wait has not ended";

    const std::string screen = front::TextDump(pc::MachineHandle(m()));
    for (const int row : {1, 15, 16, 18, 19, 21, 23, 25}) {
        EXPECT_EQ(RowText(m(), row), "") << "row " << row << "\n" << screen;
    }
    EXPECT_EQ(RowText(m(), 17), kIntro1);
    EXPECT_EQ(RowText(m(), 20), kIntro3);
    EXPECT_EQ(RowText(m(), 22), kIntro5);
    EXPECT_EQ(RowText(m(), 24), kIntro7);
    EXPECT_EQ(RowText(m(), 2).rfind(" ███████┐ ", 0), 0u) << "the ADVANCED OPTIONS banner\n"
                                                          << screen;
    EXPECT_EQ(RowText(m(), 8), "");
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            // 0x17 is background 1 in the high four bits and foreground 7 in the low four. The
            // assertion ends the test at the first wrong cell instead of reporting up to 2000 of
            // them.
            ASSERT_EQ(AttrAt(m(), row, column), 0x17) << row << ", " << column;
        }
    }
    // The last line is printed without a line end, so the cursor stands right behind its final
    // character.
    EXPECT_EQ((CursorOf(m())), (Cursor{24, static_cast<int>(kIntro7.size()) + 1}));
    EXPECT_EQ(demo::Driver().FgColor, 7);
    EXPECT_EQ(demo::Driver().BgColor, 1);
    EXPECT_EQ(demo::Driver().AdapterCode, 7);
}

TEST_F(DemoSequence, AKeyTypedBeforeTheIntroductionDoesNotEndIt) {
    // This key is in the buffer before the program starts. If the wait accepted it, the prompt
    // would already be set at poll 50.
    ASSERT_TRUE(m().keyboard().Push(0x1C0D));
    std::string prompt_when_answered;
    test::ScriptedHost host([&](pc::Machine& machine, uint64_t poll) {
        if (poll == 50) {
            EXPECT_EQ(demo::Driver().PressKeyPrompt, "") << "still waiting";
            machine.keyboard().Push(0x3B00);  // F1, a two-byte key
        } else if (poll > 50) {
            // Any poll after the 50th comes once F1 is available, so the prompt read here shows
            // whether that key ended the wait.
            prompt_when_answered = demo::Driver().PressKeyPrompt;
            machine.Stop();
        }
    });
    m().SetHost(&host);
    const pc::ProgramOutcome outcome = pc::RunProgram(m(), demo::ProgramStart);
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(prompt_when_answered, "Press any key ...") << "the key of poll 50 ended the wait";
    // Zero waiting keys means that the early key was thrown away and F1 was consumed.
    EXPECT_EQ(m().keyboard().waiting(), 0);
}

TEST_F(DemoSequence, WaitKeyDiscardsWaitingKeysThenTakesOneMore) {
    // A letter, a function key without a character code and Escape: each kind has to be discarded.
    for (const int key : {0x1E61, 0x3B00, 0x011B})
        ASSERT_TRUE(m().keyboard().Push(static_cast<uint16_t>(key)));
    uint64_t polls_seen = 0;
    test::ScriptedHost host([&](pc::Machine& machine, uint64_t poll) {
        polls_seen = poll;
        if (poll == 10) {
            machine.keyboard().Push(0x3062);
            machine.keyboard().Push(0x3163);  // arrives with it, stays for the next reader
        }
    });
    m().SetHost(&host);
    demo::WaitKey();
    // Exactly 10 shows two things: the three old keys did not end the wait, and WaitKey did not
    // poll again after the new key arrived.
    EXPECT_EQ(polls_seen, 10u);
    EXPECT_EQ(m().keyboard().waiting(), 1);
    // WaitKey took 0x3062, the letter b, so the c pushed in the same poll is next in line.
    EXPECT_EQ(demo::ReadKey(), "c");
}

TEST_F(DemoSequence, ColourPairs) {
    demo::Driver().FgColor = 7;
    demo::Driver().BgColor = 1;
    demo::ReverseColors();
    // Reversing swaps the pair: foreground 1 on background 7 gives 7 * 16 + 1 = 0x71.
    EXPECT_EQ(demo::TextAttribute(), 0x71);
    demo::NormalColors();
    EXPECT_EQ(demo::TextAttribute(), 0x17);
}

TEST_F(DemoSequence, ShowStatusIsAFiftyColumnBar) {
    demo::Driver().FgColor = 7;
    demo::Driver().BgColor = 1;
    // The cases sit on both sides of the 50-column limit. The last text has 51 characters, so its
    // w must be cut off and the z must land in the last column.
    struct Case {
        const char* what;
        std::string text, shown;
    } cases[] = {
        {"empty", "", std::string(50, ' ')},
        {"short", "Buttons", "Buttons" + std::string(43, ' ')},
        {"exactly 50", std::string(50, 'x'), std::string(50, 'x')},
        {"longer", std::string(49, 'y') + "zw", std::string(49, 'y') + "z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        demo::NormalColors();
        // Dots in attribute 0x07 make a stray write visible at columns 1 and 52, and show any bar
        // cell that was not padded.
        test::FillScreen(m(), 0x0700 | '.');
        const int16_t row = 24, column = 2;
        demo::ShowStatus(row, column, c.text);
        std::string bar;
        for (int col = 2; col <= 51; ++col) {
            bar += static_cast<char>(test::CharAt(m(), 24, col));
            EXPECT_EQ(AttrAt(m(), 24, col), 0x71) << "column " << col;
        }
        EXPECT_EQ(bar, c.shown);
        EXPECT_EQ(test::CharAt(m(), 24, 1), '.');
        EXPECT_EQ(test::CharAt(m(), 24, 52), '.');
        // The cursor ends behind column 51 whatever the text length, since short texts are padded
        // to the full bar.
        EXPECT_EQ((CursorOf(m())), (Cursor{24, 52}));
        // ShowStatus has to put the normal pair back, or whatever is printed next would come out
        // reversed.
        EXPECT_EQ(demo::TextAttribute(), 0x17);
    }
}

// The screen as the font showcase leaves it: cleared in the normal pair, two text lines on
// rows 3 and 4, the cursor at the end of the second.
void ScreenAfterFontShowcase() {
    demo::Driver().FgColor = 7;
    demo::Driver().BgColor = 1;
    demo::NormalColors();
    demo::ClearScreen();
    demo::Locate(3, 1);
    demo::PrintLine("   The last note of the font pages.");
    // No line end here: ShowClosing continues from the end of row 4, which is what puts its first
    // text on row 7.
    demo::PrintText("   Press any key ...");
}

TEST_F(DemoSequence, ClosingScreenStandsBelowTheLastLinesAndEnds) {
    const pc::ProgramOutcome outcome = pc::RunProgram(m(), [] {
        ScreenAfterFontShowcase();
        demo::ShowClosing();
    });
    ASSERT_TRUE(outcome.exit_code.has_value());
    EXPECT_EQ(*outcome.exit_code, 0);
    EXPECT_EQ(m().polls(), 0u) << "no key is awaited";

    const std::string screen = front::TextDump(pc::MachineHandle(m()));
    EXPECT_EQ(RowText(m(), 3), "   The last note of the font pages.") << screen;
    EXPECT_EQ(RowText(m(), 4), "   Press any key ...");
    EXPECT_EQ(RowText(m(), 7),
              "   ALL fonts you just saw are the SAME FONTS you can use in TEXT MODE!");
    EXPECT_EQ(RowText(m(), 8),
              "   And the MOUSE CURSORS were simply normal characters we re-designed.");
    EXPECT_EQ(RowText(m(), 12), "   Credits : : :");
    for (const int row : {1, 2, 5, 6, 9, 10, 11, 13, 14, 16, 21, 22, 23, 24, 25}) {
        EXPECT_EQ(RowText(m(), row), "") << "row " << row << "\n" << screen;
    }
    for (const int row : {15, 17, 18, 19, 20}) {
        const std::string line = RowText(m(), row);
        EXPECT_FALSE(line.empty()) << "credits line on row " << row << "\n" << screen;
        // RowText returns UTF-8, where one screen character may take several bytes, so the width
        // is counted in code points.
        EXPECT_LT(test::CodePoints(line).size(), 80u) << "a credits line fits its row";
    }
    EXPECT_EQ((CursorOf(m())), (Cursor{23, 1}));
    EXPECT_EQ(AttrAt(m(), 15, 5), 0x17);
}

// The whole program on a VGA with a mouse, a key now and then: it runs through every section
// and ends with the closing screen.
TEST_F(DemoSequence, WholeRunEndsWithTheClosingScreen) {
    test::ScriptedHost host([](pc::Machine& machine, uint64_t poll) {
        // Escape serves every section: it ends plain key waits and also leaves the mouse grid and
        // gallery, which ignore other keys. Pushing only into an empty buffer keeps keys from
        // piling up.
        if (poll % 4 == 0 && machine.keyboard().waiting() == 0) machine.keyboard().Push(0x011B);
        if (poll > 2000000) machine.Stop();  // a sequence that loops is a fault
    });
    m().SetHost(&host);
    const pc::ProgramOutcome outcome = pc::RunProgram(m(), demo::ProgramStart);
    ASSERT_FALSE(outcome.stopped) << front::TextDump(pc::MachineHandle(m()));
    ASSERT_TRUE(outcome.exit_code.has_value());
    EXPECT_EQ(*outcome.exit_code, 0);
    const std::string screen = front::TextDump(pc::MachineHandle(m()));
    EXPECT_FALSE(RowText(m(), 4).empty()) << "the font showcase's last line stays\n" << screen;
    EXPECT_EQ(RowText(m(), 7),
              "   ALL fonts you just saw are the SAME FONTS you can use in TEXT MODE!")
        << screen;
    EXPECT_EQ(RowText(m(), 12), "   Credits : : :");
    EXPECT_EQ((CursorOf(m())), (Cursor{23, 1}));
}

}  // namespace
