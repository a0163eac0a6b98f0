// The mouse section inside the whole program, driven through the headless binary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/runner_support.h"

namespace {

using test::Lines;
using test::ReadFile;
using test::RunScript;
using test::ScratchDir;

// The UTF-8 pictures of the code page 437 characters that the screens use.
const std::string kHorizontal = "\u2500";  // 196
const std::string kVertical = "\u2502";    // 179
const std::string kCode225 = "\u00DF";     // 225

// Appends whole strings because a box character takes several bytes in UTF-8, which the fill
// constructor of std::string cannot repeat. A count of zero or less gives an empty string.
std::string Repeat(const std::string& text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += text;
    return out;
}

// One run passes through all the screens and leaves a dump at each stop; the checks start when the
// run is over. The left button is released before Esc, since keys wait while the program reads
// only the mouse.
TEST(MouseScenario, TheGridAndTheGalleryRunBetweenTheIntroductionAndTheFonts) {
    ScratchDir scratch;
    const test::ProcessResult result = RunScript(scratch,
                                                 "wait\n"
                                                 "key Enter\n"  // the introduction
                                                 "wait\n"
                                                 "text explanation.txt\n"
                                                 "key Enter\n"
                                                 "wait\n"
                                                 "cell 14 40\n"
                                                 "wait\n"
                                                 "text grid.txt\n"
                                                 "state grid.json\n"
                                                 "press left\n"
                                                 "wait\n"
                                                 "text held.txt\n"
                                                 "state held.json\n"
                                                 "release left\n"
                                                 "wait\n"
                                                 "key Esc\n"
                                                 "wait\n"
                                                 "press middle\n"
                                                 "wait\n"
                                                 "release middle\n"
                                                 "wait\n"
                                                 "text gallery.txt\n"
                                                 "state gallery.json\n");
    // Checked before the dumps, because after a wait that timed out they could show a different
    // screen from the one meant.
    EXPECT_EQ(result.err.find("wait not reached"), std::string::npos) << result.err;

    const std::vector<std::string> explanation = Lines(ReadFile(scratch / "explanation.txt"));
    // Stops the test here if rows are missing, so that the indexing below stays in range. Index 17
    // is screen row 18.
    ASSERT_EQ(explanation.size(), 25u);
    // 29 characters of text and 51 blanks make 80: the dump keeps the trailing blanks of a row.
    EXPECT_EQ(explanation[17], "  The process is very simple:" + std::string(51, ' '));

    const std::vector<std::string> grid = Lines(ReadFile(scratch / "grid.txt"));
    ASSERT_EQ(grid.size(), 25u);
    EXPECT_EQ(grid[12].substr(0, 9), std::string(9, ' '));
    // Searched for rather than compared at a column, since characters of several bytes make byte
    // offsets differ from screen columns.
    EXPECT_NE(grid[12].find(Repeat(kHorizontal, 30)), std::string::npos) << grid[12];
    EXPECT_NE(grid[8].find(kVertical), std::string::npos) << grid[8];
    // The button names have a field of 14 characters, blank while nothing is pressed. The row and
    // column are the 1-based ones given to the cell command.
    EXPECT_NE(grid[23].find("Button(s) pressed: " + std::string(14, ' ') + "Row=14   Col=40 "),
              std::string::npos)
        << grid[23];
    const std::string grid_state = ReadFile(scratch / "grid.json");
    EXPECT_NE(grid_state.find("\"visible\": true"), std::string::npos) << grid_state;
    // The state file writes the mask in decimal. Its low byte, E1h, is character 225 and its high
    // byte, 1Eh, the attribute.
    EXPECT_NE(grid_state.find("\"cursorMask\": 7905"), std::string::npos) << grid_state;  // 1EE1h

    const std::vector<std::string> held = Lines(ReadFile(scratch / "held.txt"));
    ASSERT_EQ(held.size(), 25u);
    // "Left" and ten blanks fill the same 14 characters, so the position does not shift.
    EXPECT_NE(held[23].find("Button(s) pressed: Left          Row=14   Col=40 "), std::string::npos)
        << held[23];
    const std::string held_state = ReadFile(scratch / "held.json");
    // Holding the button changes only the attribute, from 1Eh to 4Fh; the character stays E1h.
    EXPECT_NE(held_state.find("\"cursorMask\": 20449"), std::string::npos) << held_state;  // 4FE1h

    const std::vector<std::string> gallery = Lines(ReadFile(scratch / "gallery.txt"));
    ASSERT_EQ(gallery.size(), 25u);
    EXPECT_EQ(gallery[1].substr(0, 30), "  In this part of the demo, we");
    EXPECT_EQ(gallery[8], Repeat(kCode225, 80));
    // 19 + 39 + 22 = 80 columns: a blank window in columns 20 to 58, with the pattern on both
    // sides.
    EXPECT_EQ(gallery[12], Repeat(kCode225, 19) + std::string(39, ' ') + Repeat(kCode225, 22));
    const std::string gallery_state = ReadFile(scratch / "gallery.json");
    // With the middle button up again, the cursor has the mask it had on the grid before any
    // press.
    EXPECT_NE(gallery_state.find("\"cursorMask\": 7905"), std::string::npos) << gallery_state;
}

// The apology comes where the explanation would be, so the second Enter answers its prompt.
TEST(MouseScenario, WithoutAMouseTheProgramGoesOnToTheFonts) {
    ScratchDir scratch;
    const test::ProcessResult result = RunScript(scratch,
                                                 "wait\n"
                                                 "key Enter\n"
                                                 "wait\n"
                                                 "text sorry.txt\n"
                                                 "key Enter\n"
                                                 "wait\n"
                                                 "text after.txt\n",
                                                 {"--no-mouse"});
    EXPECT_EQ(result.err.find("wait not reached"), std::string::npos) << result.err;
    const std::vector<std::string> sorry = Lines(ReadFile(scratch / "sorry.txt"));
    ASSERT_EQ(sorry.size(), 25u);
    // Only the start of the row is compared, 47 characters being the length of the message.
    EXPECT_EQ(sorry[16].substr(0, 47), "Sorry, I couldn't find or initialize the mouse.");
    EXPECT_EQ(sorry[17].substr(0, 17), "Press any key ...");
    const std::string after = ReadFile(scratch / "after.txt");
    // The key must have taken the message off the screen by the next wait.
    EXPECT_EQ(after.find("Sorry, I couldn't find"), std::string::npos);
}

}  // namespace
