// The script parser: what each command line becomes, and the line number of the first bad one.
#include "frontend/headless/script.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "frontend/common/keys.h"

namespace {

using front::CommandKind;

// Feeds script text to front::ParseScript, whose result holds either the list of commands or one
// ScriptError. Scripts meant to be good go through Parse, which unwraps the list; on an error it
// records a test failure and returns an empty list, so each caller asserts the size before it
// indexes. Scripts meant to be bad come from the kBadScripts table and go to ParseScript directly,
// because there the error is the expected result.
std::vector<front::Command> Parse(const std::string& text) {
    auto parsed = front::ParseScript(text);
    // get_if gives null when the other alternative is held, so the std::get below cannot throw.
    // ADD_FAILURE is used because gtest's fatal macros need a function that returns void.
    if (const auto* error = std::get_if<front::ScriptError>(&parsed)) {
        ADD_FAILURE() << "line " << error->line << ": " << error->message;
        return {};
    }
    return std::get<std::vector<front::Command>>(parsed);
}

TEST(Script, EveryCommandWithItsArgumentsAndLine) {
    // Thirteen lines, of which the comment and the empty one give no command, leave eleven. The
    // blanks around cell and the tab before wait must be dropped, and the last line must count
    // although no newline ends it.
    const std::vector<front::Command> commands = Parse(
        "# a comment\n"
        "\n"
        "key a\n"
        "key Enter\n"
        "mouse 639 199\n"
        "  cell 25 80  \n"
        "press left\n"
        "release middle\n"
        "\twait\n"
        "screenshot out/a.png\n"
        "text t.txt\n"
        "attrs a.txt\n"
        "state s.json");
    ASSERT_EQ(commands.size(), 11u);
    EXPECT_EQ(commands[0].kind, CommandKind::Key);
    EXPECT_EQ(commands[0].line, 3);
    // The high byte is the key's scan code and the low byte its character: 0x61 is 'a', and 0x0D
    // below is the carriage return of Enter.
    EXPECT_EQ(commands[0].key, 0x1E61);
    EXPECT_EQ(commands[1].key, 0x1C0D);
    EXPECT_EQ(commands[2].kind, CommandKind::Mouse);
    EXPECT_EQ(commands[2].x, 639);
    EXPECT_EQ(commands[2].y, 199);
    EXPECT_EQ(commands[3].kind, CommandKind::Cell);
    // Rows and columns count from 1 and are kept as written, so 25 and 80 are the largest
    // accepted; the table of bad scripts has 0, 26 and 81 refused.
    EXPECT_EQ(commands[3].row, 25);
    EXPECT_EQ(commands[3].col, 80);
    EXPECT_EQ(commands[4].kind, CommandKind::Press);
    EXPECT_EQ(commands[4].button, pc::MouseButton::kLeft);
    EXPECT_EQ(commands[5].kind, CommandKind::Release);
    EXPECT_EQ(commands[5].button, pc::MouseButton::kMiddle);
    EXPECT_EQ(commands[6].kind, CommandKind::Wait);
    EXPECT_EQ(commands[6].line, 9);
    EXPECT_EQ(commands[7].kind, CommandKind::Screenshot);
    EXPECT_EQ(commands[7].path, "out/a.png");
    EXPECT_EQ(commands[8].kind, CommandKind::Text);
    EXPECT_EQ(commands[9].kind, CommandKind::Attrs);
    EXPECT_EQ(commands[10].kind, CommandKind::State);
    EXPECT_EQ(commands[10].path, "s.json");
    EXPECT_EQ(commands[10].line, 13);
}

TEST(Script, GlyphsAndInspectAreDumpsWithTheirFile) {
    // The ending is accepted in capitals and the path keeps its case. The file "-" of inspect
    // needs no such ending.
    const std::vector<front::Command> commands = Parse("glyphs out/f.BDF\ninspect 13 40 -\n");
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].kind, CommandKind::Glyphs);
    EXPECT_EQ(commands[0].path, "out/f.BDF");
    EXPECT_EQ(commands[1].kind, CommandKind::Inspect);
    EXPECT_EQ(commands[1].row, 13);
    EXPECT_EQ(commands[1].col, 40);
    EXPECT_EQ(commands[1].path, "-");
    EXPECT_TRUE(front::IsDump(CommandKind::Glyphs));
    EXPECT_TRUE(front::IsDump(CommandKind::Inspect));
}

TEST(Script, WindowsLineEndsAndCommentsAfterBlanks) {
    // The carriage return must go before the arguments are read, or the key would be two
    // characters. A '#' opens a comment only as the first thing on a line after blanks; as an
    // argument it is a key.
    const std::vector<front::Command> commands = Parse("key #\r\n   # comment\r\n\r\nwait\r\n");
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].key, 0x0423);  // '#' is Shift+3
    EXPECT_EQ(commands[1].kind, CommandKind::Wait);
    EXPECT_EQ(commands[1].line, 4);
    // A script without commands is valid. A parse error would also give an empty list here, but
    // Parse would already have failed the test.
    EXPECT_TRUE(Parse("").empty());
    EXPECT_TRUE(Parse("\n\n# only comments\n").empty());
}

TEST(Script, ClickIsPressWaitReleaseWait) {
    // One wait plus the four commands of the click make five.
    const std::vector<front::Command> commands = Parse("wait\nclick right\n");
    ASSERT_EQ(commands.size(), 5u);
    const CommandKind kinds[] = {CommandKind::Press, CommandKind::Wait, CommandKind::Release,
                                 CommandKind::Wait};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(commands[i + 1].kind, kinds[i]) << i;
        EXPECT_EQ(commands[i + 1].line, 2) << i;
    }
    EXPECT_EQ(commands[1].button, pc::MouseButton::kRight);
    EXPECT_EQ(commands[3].button, pc::MouseButton::kRight);
}

TEST(Script, TypeIsOneKeyForEachCharacterBlanksInside) {
    // Blanks after the command word and before the line end are dropped, while the one inside
    // stays: "Hi, you!" gives 8 keys.
    const std::vector<front::Command> commands = Parse("\ntype  Hi, you!  \r\n");
    const std::string typed = "Hi, you!";
    ASSERT_EQ(commands.size(), typed.size());
    for (size_t i = 0; i < typed.size(); ++i) {
        EXPECT_EQ(commands[i].kind, CommandKind::Key);
        EXPECT_EQ(commands[i].key, front::KeyForChar(typed[i])) << i;
        EXPECT_EQ(commands[i].line, 2);
    }
    // As many as the buffer holds; '#' is a character here, not a comment.
    EXPECT_EQ(Parse("type 123456789012345").size(), 15u);
    EXPECT_EQ(Parse("type #1").size(), 2u);
}

TEST(Script, KeyNamesAndModifierForms) {
    // Key names and modifiers match in either case, unlike command words and button names: the
    // table below has "Wait" and "press Left" refused.
    const std::vector<front::Command> commands = Parse("key esc\nkey Shift+Tab\nkey CTRL+c\n");
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].key, 0x011B);
    // The low byte is 0 because Shift+Tab yields no character.
    EXPECT_EQ(commands[1].key, 0x0F00);
    // Ctrl keeps the low five bits of the letter: 'c' is 0x63, which gives 0x03.
    EXPECT_EQ(commands[2].key, 0x2E03);
}

using namespace std::literals;

// The text is a string_view so that its length travels with it: a plain C string would end at the
// NUL that one row contains.
struct BadScript {
    std::string_view text;
    int line;
    const char* message;  // a part of the message
};

// Several rows sit one step past a limit: 16 characters to type where 15 pass, row 26, column 81.
// The literal with \xE9 is split in two because the hex escape would otherwise take the following
// 'b' as another digit.
const BadScript kBadScripts[] = {
    {"wait\nfrobnicate\n"sv, 2, "unknown command 'frobnicate'"},
    {"Wait\n"sv, 1, "unknown command 'Wait'"},
    {"key\n"sv, 1, "key takes one key"},
    {"key a b\n"sv, 1, "key takes one key"},
    {"key Escape\n"sv, 1, "unknown key 'Escape' (a printable character or one of Enter, Esc,"},
    {"key Meta+a\n"sv, 1, "after Shift+, Ctrl+ or Alt+ if held)"},
    {"key Alt+Enter\n"sv, 1, "the keyboard BIOS has no code for 'Alt+Enter' on a US keyboard"},
    {"key ctrl+up\n"sv, 1, "no code for 'ctrl+up'"},
    {"type\n"sv, 1, "type takes printable ASCII characters, at most 15"},
    {"type    \r\n"sv, 1, "type takes printable ASCII characters"},
    {"type 0123456789abcdef\n"sv, 1, "at most 15 (the keyboard buffer's size)"},
    {"type caf\xC3\xA9\n"sv, 1,
     "type takes printable ASCII characters, at most 15 (the keyboard "
     "buffer's size), not '\xC3\xA9'"},
    {"type a\xE9"
     "b\n"sv,
     1, "not '\\xE9'"},  // Latin-1, not UTF-8: shown as its byte
    {"type a\tb\n"sv, 1, "not '\\x09'"},
    {"click\n"sv, 1, "click takes one button: left, right or middle"},
    {"click both\n"sv, 1, "click takes one button"},
    {"click left right\n"sv, 1, "click takes one button"},
    {"key F11\n"sv, 1, "unknown key 'F11'"},
    {"key \xC3\xA9\n"sv, 1, "unknown key"},
    {"\n\nmouse 10\n"sv, 3, "mouse takes X Y"},
    {"mouse -1 0\n"sv, 1, "mouse takes X Y"},
    {"mouse 1 2 3\n"sv, 1, "mouse takes X Y"},
    {"mouse 32768 0\n"sv, 1, "mouse takes X Y"},
    {"mouse 1.5 0\n"sv, 1, "mouse takes X Y"},
    {"mouse +1 0\n"sv, 1, "mouse takes X Y"},
    {"mouse 99999999999999999999 0\n"sv, 1, "mouse takes X Y"},
    {"cell 0 1\n"sv, 1, "cell takes ROW COL"},
    {"cell 26 1\n"sv, 1, "cell takes ROW COL"},
    {"cell 1 81\n"sv, 1, "cell takes ROW COL"},
    {"cell 1\n"sv, 1, "cell takes ROW COL"},
    {"press\n"sv, 1, "press takes one button"},
    {"press Left\n"sv, 1, "press takes one button"},
    {"release both\n"sv, 1, "release takes one button"},
    {"wait 5\n"sv, 1, "wait takes nothing"},
    {"record r.gif\nstop now\n"sv, 2, "stop takes nothing"},
    {"screenshot\n"sv, 1, "screenshot takes one file name"},
    {"text a b\n"sv, 1, "text takes one file name"},
    {"attrs\n"sv, 1, "attrs takes one file name"},
    {"key a\nstate\n"sv, 2, "state takes one file name"},
    {"key a\nkey\0b\n"sv, 2, "NUL"},
    {"glyphs\n"sv, 1, "glyphs takes one file name ending in .png, .psf, .bdf or .asm"},
    {"glyphs font.txt\n"sv, 1, "glyphs takes one file name ending in"},
    {"glyphs a.png b.png\n"sv, 1, "glyphs takes one file name ending in"},
    {"inspect 1 1\n"sv, 1, "inspect takes ROW COL FILE: a text cell, or in the graphics mode"},
    {"inspect 0 1 f.json\n"sv, 1, "inspect takes ROW COL FILE"},
    {"inspect 1 x f.json\n"sv, 1, "inspect takes ROW COL FILE"},
    // The first bad line is reported, even when a later one is bad too.
    {"wait\nkey a\nbad\nworse\n"sv, 3, "unknown command 'bad'"},
};

TEST(Script, BadLinesAreReportedWithTheirNumber) {
    for (const BadScript& test : kBadScripts) {
        auto parsed = front::ParseScript(test.text);
        const auto* error = std::get_if<front::ScriptError>(&parsed);
        // Fatal, since the checks below dereference the pointer. Those are not, so one wrong line
        // number or message does not keep the later rows from being tried.
        ASSERT_NE(error, nullptr) << test.text;
        EXPECT_EQ(error->line, test.line) << test.text;
        // A search for a part, so a row needs to hold only the words that tell its error apart,
        // such as "NUL".
        EXPECT_NE(error->message.find(test.message), std::string::npos)
            << test.text << " -> " << error->message;
        // The message must fit on one line, even though the script it quotes from contains line
        // ends.
        EXPECT_EQ(error->message.find('\n'), std::string::npos);
    }
}

}  // namespace
