// The demonstration run end to end through the glyphdemo binary under scripts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/runner_support.h"

namespace {

using test::Lines;
using test::ReadFile;
using test::RunScript;
using test::ScratchDir;

// Runs the glyphdemo binary under short scripts and checks what it leaves behind: exit code, error
// output, and files the script writes of the screen's text, attributes, machine state or picture.
// A script alternates keys or mouse actions with waits, then saves what is on the screen; the test
// reads those files back from its scratch folder and compares them row by row. Exit code 0 means
// the program ended by itself, 3 that the script ran out first, and 2 that the script could not be
// parsed or carried out. The cases cover the adapters, runs with and without a mouse, keys typed
// too early or late, and the sample script.
const std::string kBlankRow(80, ' ');
const std::string kIntroAttrs(160, '0');

// Text must be at most 80 bytes long, as the unsigned subtraction would wrap beyond that. Since
// size() counts bytes and not screen cells, this suits plain ASCII rows; the banner's box
// characters take several bytes each in UTF-8.
std::string Padded(const std::string& text) {
    return text + std::string(80 - text.size(), ' ');
}

// Width and height from a PNG file's header chunk.
std::pair<int, int> PngSize(const std::string& png) {
    // A PNG starts with an 8-byte signature whose second to fourth bytes spell PNG. The first
    // chunk's length and type take 8 more, so width sits at 16, height at 20, and 24 bytes are the
    // least that hold both. Anything else gives 0 by 0, which matches no expected size.
    if (png.size() < 24 || png.compare(1, 3, "PNG") != 0) return {0, 0};
    auto be32 = [&](size_t at) {
        int value = 0;
        // PNG stores numbers with the high byte first: 00 00 02 D0 becomes 2 * 256 + 208 = 720.
        // The cast keeps a byte such as D0 from being sign-extended where char is signed.
        for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(png[at + i]);
        return value;
    };
    return {be32(16), be32(20)};
}

// The keys that take the demo from the introduction to its end: with a mouse through the grid
// and the gallery (Escape each), without one past the message; then the font section's five
// screens. Like every script here it begins with a wait: a key typed before the program waits
// for one is discarded, since WaitKey empties the buffer first.
std::string KeysToTheEnd(bool mouse) {
    // The first Enter leaves the introduction. With a mouse, Space then opens the grid; without
    // one, the x dismisses the message instead.
    std::string script = "wait\nkey Enter\nwait\n";
    script += mouse ? "key Space\nwait\nkey Esc\nwait\nkey Esc\nwait\n" : "key x\nwait\n";
    // Five Enters lead from the font introduction through three font pages and the closing note to
    // the last screen. The count must be exact: one fewer leaves the program running with exit
    // code 3, one more draws a warning about an ignored key.
    for (int screen = 0; screen < 5; ++screen) script += "key Enter\nwait\n";
    return script;
}

// GoogleTest builds a new fixture object for each test, so tests do not see each other's files,
// while several runs inside one test share a folder and must pick distinct names to keep both
// results.
class Scenario : public ::testing::Test {
  protected:
    std::vector<std::string> TextLines(const std::string& name) {
        return Lines(ReadFile(scratch / name));
    }
    ScratchDir scratch;
};

TEST_F(Scenario, IntroductionUnderTheBanner) {
    const auto result = RunScript(scratch, "wait\ntext t\nattrs a\nstate s\nscreenshot p.png\n");
    EXPECT_EQ(result.exit_code, 3);  // the script ends while the introduction waits for a key
    EXPECT_EQ(result.err, "glyphdemo: the script ended while the program was still running\n");

    const std::vector<std::string> text = TextLines("t");
    // This has to be an ASSERT: the checks below index up to text[24], which would read past the
    // end of a shorter result.
    ASSERT_EQ(text.size(), 25u);
    EXPECT_EQ(text[0], kBlankRow);
    // With a start position of 0, rfind can match only at index 0, so this is a test for a prefix
    // that leaves the rest of the row open.
    EXPECT_EQ(text[1].rfind(" ███████┐ ████████┐ ██┐    ██┐ ███████┐ ██████┐ ██┐ ███████┐ "
                            "███████┐ ████████┐",
                            0),
              0u)
        << text[1];
    // Letter bodies of full blocks; rows 7 and 14 hold only the shadows below them.
    for (int row = 2; row <= 14; ++row) {
        // Rows are counted from 1 as on the screen, the vector from 0: row 8 is text[7].
        const std::string& line = text[row - 1];
        if (row == 8) {
            EXPECT_EQ(line, kBlankRow) << "row 8 lies between the two words";
        } else if (row == 7 || row == 14) {
            EXPECT_EQ(line.find("█"), std::string::npos) << "row " << row;
            EXPECT_NE(line.find("└─"), std::string::npos) << "row " << row;
        } else {
            EXPECT_NE(line.find("█"), std::string::npos) << "row " << row;
        }
    }
    EXPECT_EQ(text[13].rfind("          └──────┘ └─┘", 0), 0u) << text[13];
    EXPECT_EQ(text[14], kBlankRow);
    EXPECT_EQ(text[15], kBlankRow);
    // This sentence is exactly 80 characters long and fills its row, so it needs no padding.
    EXPECT_EQ(text[16],
              " Here are some advanced options we were unable to discuss in our Vortiq article.");
    EXPECT_EQ(text[17], kBlankRow);
    EXPECT_EQ(text[18], kBlankRow);
    EXPECT_EQ(text[19], Padded("  When you press a key, we'll demonstrate TWO things:"));
    EXPECT_EQ(text[20], kBlankRow);
    EXPECT_EQ(
        text[21],
        Padded("  1. How easy it is to change the shape of the MOUSE CURSOR (using text fonts)."));
    EXPECT_EQ(text[22], kBlankRow);
    EXPECT_EQ(text[23], Padded("  2. How you can use TEXT FONTS in graphics mode."));
    EXPECT_EQ(text[24], kBlankRow);

    const std::vector<std::string> attrs = TextLines("a");
    ASSERT_EQ(attrs.size(), 25u);
    std::string all_17;
    // The attribute dump has two hex digits a cell, so a row is 160 characters. Attribute 17 is
    // light grey on blue, expected here in all 2000 cells, blank ones included.
    for (int i = 0; i < 80; ++i) all_17 += "17";
    for (int row = 0; row < 25; ++row) EXPECT_EQ(attrs[row], all_17) << "row " << row + 1;

    const std::string state = ReadFile(scratch / "s");
    // The state counts rows and columns from 1. The last line of text, on row 24, has 49
    // characters, which leaves the cursor at column 50.
    EXPECT_NE(state.find("\"mode\": 3, \"cursor\": {\"row\": 24, \"col\": 50, \"visible\": true}"),
              std::string::npos)
        << state;
    EXPECT_NE(state.find("\"ended\": false, \"exitCode\": null}"), std::string::npos) << state;
    // 80 columns of 9 pixels by 25 rows of 16 make 720 by 400.
    EXPECT_EQ(PngSize(ReadFile(scratch / "p.png")), std::make_pair(720, 400));
}

TEST_F(Scenario, EgaShowsTheSameTextIn640By350) {
    const auto vga = RunScript(scratch, "wait\ntext vga\n");
    // Both runs write into the same folder under different names, so the two text dumps can be
    // compared afterwards. The EGA's smaller cells, 8 by 14, give 640 by 350 for the same 80 by 25
    // characters.
    const auto ega = RunScript(scratch, "wait\ntext ega\nscreenshot p.png\n", {"--adapter", "ega"});
    EXPECT_EQ(ega.exit_code, 3);
    EXPECT_EQ(ReadFile(scratch / "ega"), ReadFile(scratch / "vga"));
    EXPECT_EQ(PngSize(ReadFile(scratch / "p.png")), std::make_pair(640, 350));
}

TEST_F(Scenario, AKeyTypedBeforeTheIntroductionDoesNotEndIt) {
    // The key a comes before the first wait. Had it counted, t1 would already show the mouse
    // section.
    const auto result = RunScript(scratch, "key a\nwait\ntext t1\nkey b\nwait\ntext t2\n");
    EXPECT_EQ(result.exit_code, 3);
    EXPECT_EQ(TextLines("t1")[16],
              " Here are some advanced options we were unable to discuss in our Vortiq article.");
    // The second key ends it: the mouse section's explanation follows.
    EXPECT_EQ(
        TextLines("t2")[15],
        Padded("  Press a key and we'll show how you can change the SHAPE of the MOUSE CURSOR."));
}

TEST_F(Scenario, WithoutEgaOrVgaTheProgramSaysSoAndEnds) {
    for (const char* adapter : {"cga", "mda", "hercules"}) {
        SCOPED_TRACE(adapter);
        const auto result = RunScript(scratch, "wait\ntext t\nattrs a\nstate s\nkey a\nwait\n",
                                      {"--adapter", adapter});
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(result.err, "glyphdemo: script line 5: the program has ended; key ignored\n");
        const std::vector<std::string> text = TextLines("t");
        ASSERT_EQ(text.size(), 25u);
        EXPECT_EQ(
            text[0],
            Padded("   Sorry, this is a demo of features only available on EGA or VGA monitor."));
        for (int row = 1; row < 25; ++row) EXPECT_EQ(text[row], kBlankRow) << "row " << row + 1;
        EXPECT_EQ(TextLines("a")[0].substr(0, 4), "0707");
        const std::string state = ReadFile(scratch / "s");
        EXPECT_NE(state.find("\"cursor\": {\"row\": 3, \"col\": 1"), std::string::npos) << state;
        EXPECT_NE(state.find("\"ended\": true, \"exitCode\": 0}"), std::string::npos) << state;
        // Of the three names only cga begins with c: it stays in colour text mode 3, while mda and
        // hercules use monochrome mode 7. The comma in the pattern keeps a longer number from
        // matching.
        EXPECT_NE(state.find(std::string("\"mode\": ") + (adapter[0] == 'c' ? "3," : "7,")),
                  std::string::npos)
            << state;
    }
}

TEST_F(Scenario, WithoutAMouseTheSectionSaysSoAndTheFontsFollow) {
    // Enter leaves the introduction, so t1 holds the message about the mouse; x dismisses that,
    // and t2 holds the start of the font section.
    const auto result = RunScript(scratch, "wait\nkey Enter\nwait\ntext t1\nkey x\nwait\ntext t2\n",
                                  {"--no-mouse"});
    EXPECT_EQ(result.exit_code, 3);
    const std::vector<std::string> text = TextLines("t1");
    EXPECT_EQ(text[15], kBlankRow);
    EXPECT_EQ(text[16], Padded("Sorry, I couldn't find or initialize the mouse."));
    EXPECT_EQ(text[17], Padded("Press any key ..."));
    EXPECT_EQ(TextLines("t2")[14],
              Padded("   When you press a key, we'll demonstrate how you can use TEXT-MODE fonts"));
}

TEST_F(Scenario, ClosingScreenStandsBelowTheFontNote) {
    for (const bool mouse : {true, false}) {
        SCOPED_TRACE(mouse ? "mouse" : "no mouse");
        const auto result =
            RunScript(scratch, KeysToTheEnd(mouse) + "text t\nstate s\n",
                      mouse ? std::vector<std::string>{} : std::vector<std::string>{"--no-mouse"});
        EXPECT_EQ(result.exit_code, 0);
        // Empty error output shows that the script supplied just the keys the program needed, as a
        // key typed after its end would be reported. The dumps and the last wait after the end
        // cause no message.
        EXPECT_EQ(result.err, "");
        const std::vector<std::string> text = TextLines("t");
        ASSERT_EQ(text.size(), 25u);
        EXPECT_EQ(text[0], kBlankRow);
        EXPECT_EQ(text[1], kBlankRow);
        EXPECT_EQ(text[2],
                  Padded("   Please note that these options require NO external font files.  In"));
        EXPECT_EQ(text[3],
                  Padded("   fact the only requirement is an EGA/VGA monitor.  Press any key ..."));
        // Screen rows counted from 1. Together with the text checks and the credits rows below,
        // they account for all 25 rows, so stray text left by an earlier screen would be noticed.
        for (int row : {5, 6, 9, 10, 11, 13, 14, 16, 21, 22, 23, 24, 25}) {
            EXPECT_EQ(text[row - 1], kBlankRow) << "row " << row;
        }
        EXPECT_EQ(text[6],
                  Padded("   ALL fonts you just saw are the SAME FONTS you can use in TEXT MODE!"));
        EXPECT_EQ(text[7],
                  Padded("   And the MOUSE CURSORS were simply normal characters we re-designed."));
        EXPECT_EQ(text[11], Padded("   Credits : : :"));
        for (int row : {15, 17, 18, 19, 20}) {
            // The credits are checked for presence, not wording, so their text can change without
            // touching this test as long as the same rows stay filled.
            EXPECT_NE(text[row - 1], kBlankRow) << "credits row " << row;
        }
        const std::string state = ReadFile(scratch / "s");
        EXPECT_NE(state.find("\"cursor\": {\"row\": 23, \"col\": 1"), std::string::npos) << state;
        EXPECT_NE(state.find("\"ended\": true, \"exitCode\": 0}"), std::string::npos) << state;
    }
}

TEST_F(Scenario, AnUnwritableFileEndsTheRunWithCodeTwo) {
    const auto result = RunScript(scratch, "wait\ntext no-such-dir/t\nkey Enter\nwait\n");
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.err,
              "glyphdemo: script line 2: cannot write no-such-dir/t: No such file or directory\n");
}

TEST_F(Scenario, ParseErrorsStopTheRunBeforeItStarts) {
    const auto result = RunScript(scratch, "text t\nwait\nkey Enter\ntap left\n");
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.err, "glyphdemo: test.script line 4: unknown command 'tap'\n");
    EXPECT_FALSE(std::filesystem::exists(scratch / "t"));
}

// While a button is held the grid waits for it to come up and reads no keys: a wait returns
// with a warning, the keys stay in the buffer, and the program takes them once it is let go.
TEST_F(Scenario, AWaitWithAButtonHeldAndKeysTypedReturnsAndKeepsTheKeys) {
    const auto result = RunScript(scratch,
                                  "wait\nkey Enter\nwait\nkey Space\nwait\nkey Esc\nwait\n"
                                  "press left\nwait\nkey a\nkey b\nwait\nstate held\nrelease left\n"
                                  "wait\nstate released\n");
    EXPECT_EQ(result.exit_code, 3);
    EXPECT_EQ(result.err,
              "glyphdemo: script line 12: wait ended with 2 keys left in the buffer: the program "
              "polls only the mouse\n"
              "glyphdemo: the script ended while the program was still running\n");
    const std::string held = ReadFile(scratch / "held");
    EXPECT_NE(held.find("\"buttons\": 1, "), std::string::npos) << held;
    EXPECT_NE(held.find("\"keysWaiting\": 2, "), std::string::npos) << held;
    const std::string released = ReadFile(scratch / "released");
    // After the release the count falls from 2 to 0: the program has read both keys, and exit code
    // 3 shows that it was still running afterwards.
    EXPECT_NE(released.find("\"keysWaiting\": 0, "), std::string::npos) << released;
}

// The sample script on a fresh tree, run with the command its header gives: that command makes
// the folder the screenshots go to, as glyphdemo makes none.
TEST_F(Scenario, TheSampleScriptRunsAsItsHeaderSays) {
    const std::string script =
        ReadFile(std::string(GLYPHDEMO_TEST_DATA) + "/../../frontend/sample.script");
    // The command is the first header line indented by three spaces after its comment sign. The
    // pattern is five characters long, newline included, so the command starts at + 5 and runs to
    // the next newline: with at = 100 and that newline at 140, it is 35 characters from 105.
    const size_t at = script.find("\n#   ");
    ASSERT_NE(at, std::string::npos) << "no command in the header";
    const std::string command = script.substr(at + 5, script.find('\n', at + 1) - at - 5);
    // The command uses paths relative to the project's root, so the scratch folder imitates that
    // layout. The out folder is deliberately not made here, since the command has to create it.
    std::filesystem::create_directories(scratch.path() / "frontend");
    std::filesystem::create_directories(scratch.path() / "build/default");
    test::WriteFile(scratch / "frontend/sample.script", script);
    // A link puts the tested binary where the command looks for it without copying it.
    std::filesystem::create_symlink(GLYPHDEMO_BINARY, scratch.path() / "build/default/glyphdemo");

    const auto result = test::RunShell(command, scratch);
    EXPECT_EQ(result.exit_code, 0) << command << "\n" << result.err;
    EXPECT_EQ(result.err, "");
    size_t pictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path() / "out")) {
        // The comparison adds 1 for a PNG and 0 for any other file.
        pictures += entry.path().extension() == ".png";
    }
    EXPECT_EQ(pictures, 11u);
    EXPECT_EQ(PngSize(ReadFile(scratch / "out/05-gallery.png")), std::make_pair(720, 400));
}

}  // namespace
