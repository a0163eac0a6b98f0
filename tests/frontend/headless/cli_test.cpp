// The command line of the glyphdemo binary: errors end the process with code 2 before anything
// runs; --help and --version answer on stdout.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/runner_support.h"

namespace {

using test::RunGlyphdemo;
using test::ScratchDir;

// Writes ran.txt as soon as it runs.
const char* const kScriptThatRuns = "text ran.txt\nwait\ntext ran.txt\n";

// One run of the binary and the message it must end with. Trailing members may be left out of a
// table row: {{"--headless"}, "--headless needs --script FILE"} gives two, so the script keeps its
// default, while a row about a bad script line gives all three.
struct CliErrorCase {
    // Each string is one argument, and an empty one still counts: {"--scale", ""} and {"--scale="}
    // are separate cases that expect the same message.
    std::vector<std::string> args;
    // Searched for anywhere in stderr, so it may start mid-sentence: "not '17'" relies on the row
    // above it for the full wording about 1 to 16. It must not be empty, as an empty string is
    // found in every text.
    std::string message;                   // a part of the one-line message
    std::string script = kScriptThatRuns;  // the file "s"
};

// Every case has a script "s" at hand, valid unless the case says otherwise; if it ran, it
// would write ran.txt.
const CliErrorCase kCliErrors[] = {
    {{"--frobnicate"}, "unknown option '--frobnicate'"},
    {{"-x"}, "unknown option '-x'"},
    {{"--headless", "--script", "s", "--adapter", "vgaa"}, "unknown adapter 'vgaa'"},
    {{"--adapter", "VGAA"}, "unknown adapter 'VGAA'"},
    {{"--headless", "--script", "missing.script"},
     "cannot read script missing.script: No such file or directory"},
    {{"--headless", "--script", "."}, "cannot read script .: Is a directory"},
    {{"--headless", "--script", "/nonexistent/s"},
     "cannot read script /nonexistent/s: No such file or directory"},
    {{"--headless"}, "--headless needs --script FILE"},
    {{"--headless", "--script"}, "--script needs a file name"},
    {{"--headless", "--script", "--no-mouse"}, "--script needs a file name"},
    {{"--headless", "--script="}, "--script needs a file name"},
    {{"--headless", "--script", "s", "--adapter"}, "--adapter needs an adapter name"},
    {{"--scale"}, "--scale needs a number"},
    {{"--scale", "0"}, "--scale wants a whole number from 1 to 16, not '0'"},
    {{"--scale", "17"}, "not '17'"},
    {{"--scale", "2x"}, "not '2x'"},
    {{"--scale", "-1"}, "not '-1'"},
    {{"extra"}, "unexpected argument 'extra'"},
    {{"--headless", "--script", "s", "extra"}, "unexpected argument 'extra'"},
    {{"--headless", "--script", "s", "--start-at", "Grid"},
     "unknown screen 'Grid' (choose from intro, mouse, grid, gallery, graphics, medieval, 8x14, "
     "8x8, note, closing)"},
    {{"--start-at"}, "--start-at needs a screen name"},
    {{"--headless", "--script", "s", "--start-at", "gallery", "--no-mouse"},
     "--start-at gallery needs the mouse, not --no-mouse"},
    {{"--terminal", "--start-at", "medieval", "--adapter", "mda"},
     "--start-at needs an adapter the demo runs on (vga, ega, vga-mono, ega-mono, mcga), not mda"},
    {{"--headless", "--script", "s", "--scale", "2"}, "--scale is for the window"},
    {{"--headless", "--script", "s", "--fullscreen"}, "--fullscreen is for the window"},
    {{"--script", "s"}, "--script is only used with --headless"},
    {{"--terminal-graphics", "sixel"}, "--terminal-graphics is only used with --terminal"},
    {{"--terminal", "--terminal-graphics", "blocks"},
     "unknown terminal graphics 'blocks' (choose from auto, sixel, kitty, quadrants, sextants)"},
    {{"--terminal", "--integer-scaling"}, "--integer-scaling is for the window"},
    {{"--headless", "--script", "s", "--capture-dir", "d"}, "--capture-dir is for the window"},
    {{"--capture-dir"}, "--capture-dir needs a folder"},
    {{"--headless", "--script", "s", "--no-mouse=yes"}, "--no-mouse takes no value"},
    {{"--headless", "--script", "s", "--adapter", "ega", "--adapter=vga"}, "--adapter given twice"},
    // Values missing, empty or given where none is taken.
    {{"--headless", "--script", "s", "--adapter="}, "--adapter needs an adapter name"},
    {{"--headless", "--script", "s", "--adapter", ""}, "--adapter needs an adapter name"},
    {{"--headless", "--script", "s", "--adapter", "--no-mouse"}, "--adapter needs an adapter name"},
    {{"--headless", "--script", ""}, "--script needs a file name"},
    {{"--scale="}, "--scale needs a number"},
    {{"--scale", ""}, "--scale needs a number"},
    {{"--scale", "--fullscreen"}, "--scale needs a number"},
    {{"--headless=1", "--script", "s"}, "--headless takes no value"},
    {{"--fullscreen=no"}, "--fullscreen takes no value"},
    {{"--square-pixels="}, "--square-pixels takes no value"},
    {{"--help=all"}, "--help takes no value"},
    {{"--version=2"}, "--version takes no value"},
    {{"--scale", "2", "3"}, "unexpected argument '3'"},
    {{"--headless", "--script", "s", "t"}, "unexpected argument 't'"},
    // Malformed values.
    {{"--scale", "99999999999"}, "not '99999999999'"},
    {{"--scale", "+2"}, "not '+2'"},
    {{"--scale", " 2"}, "not ' 2'"},
    {{"--scale", "2.5"}, "not '2.5'"},
    {{"--scale=0x2"}, "not '0x2'"},
    {{"--adapter", "ega mono"}, "unknown adapter 'ega mono' (choose from vga, "},
    {{"--mono-colour", "blue"}, "unknown colour 'blue' (choose from white, green, amber)"},
    {{"--headless", "--script", "s", "--mono-colour"}, "--mono-colour needs a colour"},
    {{"--mono-colour", "green", "--mono-colour=amber"}, "--mono-colour given twice"},
    {{"--mono-colour", "green", "--mono-color=amber"}, "--mono-colour given twice"},
    {{"--mono-color", "blue"}, "unknown colour 'blue'"},
    {{"-"}, "unexpected argument '-'"},
    // "--" ends the options; nothing may follow, an option least of all.
    {{"--", "--help"}, "unexpected argument '--help'"},
    {{"--headless", "--script", "s", "--", "extra"}, "unexpected argument 'extra'"},
    {{"--", "--"}, "unexpected argument '--'"},
    {{"--headless", "--script", "--"}, "--script needs a file name"},
    {{"--=vga"}, "unknown option '--'"},
    {{"--Headless"}, "unknown option '--Headless'"},
    // Given twice, or where they have no use.
    {{"--headless", "--headless", "--script", "s"}, "--headless given twice"},
    {{"--headless", "--script", "s", "--script=s"}, "--script given twice"},
    {{"--no-mouse", "--no-mouse"}, "--no-mouse given twice"},
    {{"--headless", "--script", "s", "--square-pixels"}, "--square-pixels is for the window"},
    {{"--headless", "--script", "s", "--crt"}, "--crt is for the window"},
    {{"--terminal", "--crt"}, "--crt is for the window"},
    // Control characters in an argument are shown escaped, so the message stays one line.
    {{"--adapter", "vga\nega"}, "unknown adapter 'vga\\x0Aega'"},
    {{"--frob\nnicate"}, "unknown option '--frob\\x0Anicate'"},
    {{"--headless", "--script", "no\nsuch"}, "cannot read script no\\x0Asuch"},
    {{"--headless", "--script", "s", "--adapter", "\x1B[2J"}, "unknown adapter '\\x1B[2J'"},

    // --help and --version are checked with the rest: errors come first.
    {{"--headless", "--script", "/nonexistent", "--help"}, "cannot read script /nonexistent"},
    {{"--headless", "--script", "s", "-h"}, "s line 1: unknown command 'x'", "x\n"},
    {{"--help", "--headless"}, "--headless needs --script FILE"},
    {{"-h", "--script", "s"}, "--script is only used with --headless"},
    {{"--version", "--scale", "2", "--headless", "--script", "s"}, "--scale is for the window"},
    {{"--help", "-q"}, "unknown option '-q'"},
    {{"-h", "--help"}, "--help given twice"},
    {{"-h=1"}, "unknown option '-h=1'"},
    {{"-H"}, "unknown option '-H'"},
    {{"--version", "--adapter", "cgaa"}, "unknown adapter 'cgaa'"},

    // A bad word is quoted up to its first 60 characters.
    {{"--" + std::string(100, 'x')}, "unknown option '--" + std::string(58, 'x') + "\u2026'"},
    {{"--adapter", std::string(100000, 'v')},
     "unknown adapter '" + std::string(60, 'v') + "\u2026' (choose from"},
    {{"--headless", "--script", "s"},
     "s line 2: unknown key '" + std::string(60, 'k') + "\u2026'",
     "text ran.txt\nkey " + std::string(1 << 20, 'k') + "\n"},
    {{"--headless", "--script", "s"},
     "s line 1: unknown command '\u00E9" + std::string(59, 'e') + "\u2026'",
     "\u00E9" + std::string(100, 'e') + "\n"},

    // A script that never ends, or is too large for one, is refused before it fills the memory.
    {{"--headless", "--script", "/dev/zero"}, "script /dev/zero is larger than 4 MiB"},
    {{"--headless", "--script", "s"},
     "script s is larger than 4 MiB",
     std::string((4 << 20) + 1, '#')},
    {{"--headless", "--script", "/dev/zero", "--version"}, "script /dev/zero is larger than 4 MiB"},

    // Every script command with wrong arguments: the line is named and nothing runs.
    {{"--headless", "--script", "s"},
     "s line 2: unknown command 'frobnicate'",
     "text ran.txt\nfrobnicate\n"},
    {{"--headless", "--script", "s"}, "s line 2: unknown command 'Key'", "text ran.txt\nKey a\n"},
    {{"--headless", "--script", "s"}, "s line 2: key takes one key", "text ran.txt\nkey\n"},
    {{"--headless", "--script", "s"}, "s line 2: key takes one key", "text ran.txt\nkey a b\n"},
    {{"--headless", "--script", "s"},
     "s line 2: unknown key 'Escape' (a printable character or one of Enter, Esc,",
     "text ran.txt\nkey Escape\n"},
    {{"--headless", "--script", "s"}, "s line 2: unknown key 'F11'", "text ran.txt\nkey F11\n"},
    {{"--headless", "--script", "s"},
     "s line 2: mouse takes X Y, whole numbers from 0 to 32767",
     "text ran.txt\nmouse\n"},
    {{"--headless", "--script", "s"}, "s line 2: mouse takes X Y", "text ran.txt\nmouse 1\n"},
    {{"--headless", "--script", "s"}, "s line 2: mouse takes X Y", "text ran.txt\nmouse 1 2 3\n"},
    {{"--headless", "--script", "s"}, "s line 2: mouse takes X Y", "text ran.txt\nmouse -1 0\n"},
    {{"--headless", "--script", "s"}, "s line 2: mouse takes X Y", "text ran.txt\nmouse 0 32768\n"},
    {{"--headless", "--script", "s"}, "s line 2: mouse takes X Y", "text ran.txt\nmouse x 0\n"},
    {{"--headless", "--script", "s"},
     "s line 2: cell takes ROW COL, a row from 1 to 25 and a column from 1 to 80",
     "text ran.txt\ncell\n"},
    {{"--headless", "--script", "s"}, "s line 2: cell takes ROW COL", "text ran.txt\ncell 1\n"},
    {{"--headless", "--script", "s"}, "s line 2: cell takes ROW COL", "text ran.txt\ncell 0 1\n"},
    {{"--headless", "--script", "s"}, "s line 2: cell takes ROW COL", "text ran.txt\ncell 25 81\n"},
    {{"--headless", "--script", "s"}, "s line 2: cell takes ROW COL", "text ran.txt\ncell 1 1 1\n"},
    {{"--headless", "--script", "s"},
     "s line 2: press takes one button: left, right or middle",
     "text ran.txt\npress\n"},
    {{"--headless", "--script", "s"},
     "s line 2: press takes one button",
     "text ran.txt\npress both\n"},
    {{"--headless", "--script", "s"},
     "s line 2: press takes one button",
     "text ran.txt\npress left right\n"},
    {{"--headless", "--script", "s"},
     "s line 2: release takes one button",
     "text ran.txt\nrelease\n"},
    {{"--headless", "--script", "s"},
     "s line 2: release takes one button",
     "text ran.txt\nrelease 1\n"},
    {{"--headless", "--script", "s"}, "s line 2: wait takes nothing", "text ran.txt\nwait 100\n"},
    {{"--headless", "--script", "s"},
     "s line 2: click takes one button: left, right or middle",
     "text ran.txt\nclick\n"},
    {{"--headless", "--script", "s"},
     "s line 2: type takes printable ASCII characters, at most 15",
     "text ran.txt\ntype\n"},
    {{"--headless", "--script", "s"},
     "s line 2: the keyboard BIOS has no code for 'Alt+Enter'",
     "text ran.txt\nkey Alt+Enter\n"},
    {{"--headless", "--script", "s"},
     "s line 2: screenshot takes one file name (without blanks)",
     "text ran.txt\nscreenshot\n"},
    {{"--headless", "--script", "s"},
     "s line 2: screenshot takes one file name",
     "text ran.txt\nscreenshot a b.png\n"},
    {{"--headless", "--script", "s"}, "s line 2: text takes one file name", "text ran.txt\ntext\n"},
    {{"--headless", "--script", "s"},
     "s line 2: attrs takes one file name",
     "text ran.txt\nattrs a b\n"},
    {{"--headless", "--script", "s"},
     "s line 2: state takes one file name",
     "text ran.txt\nstate\n"},
    {{"--headless", "--script", "s"},
     "s line 2: a NUL byte in the line",
     std::string("text ran.txt\nkey a\0\n", 20)},
    {{"--headless", "--script", "s"},
     "s line 2: unknown command '\\x1B[2J'",
     "text ran.txt\n\x1B[2J\n"},
};

// Runs the whole table in one test. The EXPECT checks let the remaining rows go on after a
// failure; the one ASSERT leaves the function, so the rows after it are not run.
TEST(Cli, ErrorsEndWithCodeTwoAndOneLineBeforeAnythingRuns) {
    for (const CliErrorCase& test : kCliErrors) {
        // Made inside the loop, so that a ran.txt written by one row cannot be taken for the next
        // row's.
        ScratchDir scratch;
        // Written even for rows that never name it, so that a file "s" is there whatever the
        // arguments turn out to do. The arguments and the script use bare names, which count from
        // this folder.
        test::WriteFile(scratch / "s", test.script);
        const test::ProcessResult result = RunGlyphdemo(test.args, scratch);
        std::string joined;
        for (const std::string& arg : test.args) joined += arg + " ";
        // The rows have no names, so the arguments are attached to each failure reported until the
        // end of this pass. Joined by blanks they lose their borders: "--scale" and " 2" show up
        // with two blanks between them.
        SCOPED_TRACE(joined);
        EXPECT_EQ(result.exit_code, 2);
        // On failure the whole of stderr is printed, since the expected part alone does not show
        // what the program said instead.
        EXPECT_NE(result.err.find(test.message), std::string::npos) << result.err;
        // rfind with position 0 can only match at the very start, so this is a "starts with" test:
        // it gives 0 or npos, never a later place.
        EXPECT_EQ(result.err.rfind("glyphdemo: ", 0), 0u) << result.err;
        // Has to come before the newline check. With an empty stderr, find gives npos, and size()
        // - 1 wraps round to that same largest value, so the next line would pass on no message at
        // all.
        ASSERT_FALSE(result.err.empty());
        // The first newline must also be the last character, which demands both that the message
        // ends its line and that no second line follows. The rows with a newline inside an
        // argument depend on this: it has to come out as \x0A.
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "more than one line";
        // Counts bytes, not characters: the ellipsis takes three in UTF-8. The limit leaves room
        // for 60 quoted characters and a list of choices, yet catches the rows whose bad word is
        // 100000 or 1 << 20 characters long.
        EXPECT_LT(result.err.size(), 400u) << "a word quoted whole";
        // Holds for the rows with --help or --version too: when another argument is wrong, neither
        // the help nor the version may be printed.
        EXPECT_EQ(result.out, "");
        EXPECT_FALSE(std::filesystem::exists(scratch / "ran.txt"));
    }
}

// Only a monochrome text display has a phosphor to choose; elsewhere the run goes on as it
// always has, with one line saying the colour changes nothing.
TEST(Cli, MonoColourWithoutAMonochromeDisplayIsNamedAndRuns) {
    // The name does not decide: vga-mono expects the warning, because the displays that the
    // message lists are ega-mono, hercules and mda.
    const struct {
        const char* adapter;
        bool warned;
    } cases[] = {
        {"vga", true}, {"vga-mono", true}, {"ega", true}, {"ega-mono", false}, {"hercules", false}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.adapter);
        ScratchDir scratch;
        test::WriteFile(scratch / "s", kScriptThatRuns);
        // The same run without the colour, as the measure for the exit code. The code is compared
        // and not written down as 0, since the adapters the demo runs on, as the --start-at
        // message lists them, do not include hercules.
        const test::ProcessResult plain =
            RunGlyphdemo({"--headless", "--script", "s", "--adapter", test.adapter}, scratch);
        const test::ProcessResult result = RunGlyphdemo(
            {"--headless", "--script", "s", "--adapter", test.adapter, "--mono-colour", "amber"},
            scratch);
        // The option may add a line to stderr but must not change how the run ends, whether or not
        // the display can use it.
        EXPECT_EQ(result.exit_code, plain.exit_code);
        EXPECT_TRUE(std::filesystem::exists(scratch / "ran.txt"));
        // The full line, newline included, with the adapter's name put in: for ega it ends
        // "--adapter ega has none, so it changes nothing". The first piece is made a std::string
        // because two plain char pointers cannot be added.
        const std::string warning = std::string(
                                        "glyphdemo: --mono-colour is for a monochrome "
                                        "text display (ega-mono, hercules, mda); "
                                        "--adapter ") +
                                    test.adapter + " has none, so it changes nothing\n";
        // Checks both directions at once: the warning must open stderr where it is expected and
        // must not where it isn't. Text after it is allowed, so other messages of the run do not
        // disturb the test.
        EXPECT_EQ(result.err.rfind(warning, 0) == 0, test.warned) << result.err;
        // Matters most for the adapters without a warning: there the option must not be mentioned
        // anywhere in stderr, not even in other words than those above.
        EXPECT_EQ(result.err.find("--mono-colour") != std::string::npos, test.warned);
    }
}

// Looks for pieces of the text and not for the whole, so the help can be reworded or laid out anew
// as long as each piece stays.
TEST(Cli, HelpListsEveryOptionTheWindowsKeysAndTheExitCodes) {
    ScratchDir scratch;
    // Needed by the third way below: the other arguments are checked before help is given, so a
    // script that is absent or wrong would end that run with code 2.
    test::WriteFile(scratch / "s", "wait\n");
    // The last way asks for help after a complete headless command line, which must then print the
    // help and not run. It also gives the adapter in capitals, which has to be accepted for the
    // code to be 0.
    const std::vector<std::vector<std::string>> ways = {
        {"--help"}, {"-h"}, {"--headless", "--script", "s", "--adapter=EGA", "-h"}};
    for (const std::vector<std::string>& args : ways) {
        const test::ProcessResult result = RunGlyphdemo(args, scratch);
        EXPECT_EQ(result.exit_code, 0) << args.back();
        // The exit codes are sought with the newline and two blanks before them, so that a 2, 3 or
        // 4 elsewhere in the text, in a range for instance, does not count.
        for (const char* option :
             {"--headless", "--script FILE", "--adapter NAME", "--mono-colour HUE",
              "--no-mouse", "--scale N",     "--fullscreen",   "--square-pixels",
              "--crt",      "-h, --help",    "--version",      "vga-mono",
              "hercules",   "Alt+Enter",     "Ctrl+F5",        "Exit codes:",
              "\n  2 ",     "\n  3 ",        "\n  4 ",         "130, 143"}) {
            EXPECT_NE(result.out.find(option), std::string::npos) << option;
        }
        EXPECT_EQ(result.err, "");
        // Every usage line: the window's, the terminal's and the headless one.
        size_t usages = 0;
        // Each search starts one past the last hit, at 41 after a hit at 40; without the step it
        // would find the same place for ever. The brackets are part of the search, so a plain
        // "--mono-colour HUE" in the list of options is not counted.
        for (size_t at = 0; (at = result.out.find("[--mono-colour HUE]", at)) != std::string::npos;
             ++at) {
            ++usages;
        }
        // A usage line added or dropped, or one that no longer offers the colour, changes this
        // count.
        EXPECT_EQ(usages, 3u);
    }
}

// Uses an empty folder: --version by itself needs no script.
TEST(Cli, VersionNamesTheProgram) {
    ScratchDir scratch;
    const test::ProcessResult result = RunGlyphdemo({"--version"}, scratch);
    EXPECT_EQ(result.exit_code, 0);
    // Compares the whole output, so a further line or a lost newline fails. The version comes from
    // the macro, which must be the one the binary was built with; a new version then needs no
    // change here.
    EXPECT_EQ(result.out, std::string("glyphdemo ") + GLYPHDEMO_VERSION + "\n");
}

}  // namespace
