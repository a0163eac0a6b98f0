// The terminal front-end's pieces: its command line, the look-alikes of loaded shapes, the keys,
// and the escape sequences for a change on screen.
#include <curses.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "frontend/common/dumps.h"
#include "frontend/common/options.h"
#include "frontend/terminal/keys.h"
#include "frontend/terminal/lookalike.h"
#include "frontend/terminal/painter.h"
#include "frontend/terminal/tty.h"
#include "frontend/terminal/view.h"
#include "mouse/cursor_glyphs.h"
#include "platform/host/frame.h"
#include "platform/host/machine_handle.h"
#include "platform/host/scanout.h"
#include "platform/machine/machine.h"
#include "tests/support/runner_support.h"

namespace {

using front::term::Cell;
using front::term::ColourDepth;
using front::term::Painter;
using front::term::TextPicture;

std::string ParseError(const std::vector<std::string_view>& args) {
    const auto parsed = front::ParseOptions(args);
    const auto* error = std::get_if<front::OptionError>(&parsed);
    return error != nullptr ? error->message : "";
}

TEST(TerminalOptions, TerminalGoesWithAdapterAndMouseButNoWindowOptionOrHeadless) {
    const auto parsed = front::ParseOptions({"--terminal", "--adapter", "ega", "--no-mouse"});
    ASSERT_TRUE(std::holds_alternative<front::Options>(parsed));
    EXPECT_TRUE(std::get<front::Options>(parsed).terminal);
    EXPECT_FALSE(std::get<front::Options>(parsed).mouse);
    EXPECT_EQ(ParseError({"--terminal", "--headless", "--script", "s"}),
              "--terminal and --headless exclude each other");
    EXPECT_EQ(ParseError({"--terminal", "--scale", "2"}),
              "--scale is for the window, not --terminal");
    EXPECT_EQ(ParseError({"--fullscreen", "--terminal"}),
              "--fullscreen is for the window, not --terminal");
}

TEST(TerminalOptions, NoTerminalOnStandardInputIsAOneLineErrorWithCodeTwo) {
    test::ScratchDir scratch;
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--terminal"},
                                                 {"--terminal", "--headless", "--script", "s"},
                                                 {"--terminal", "--square-pixels"}}) {
        const test::ProcessResult result = test::RunGlyphdemo(args, scratch);
        EXPECT_EQ(result.exit_code, 2) << args.back();
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_TRUE(result.out.empty()) << "nothing is drawn on a file: " << result.out;
    }
}

// The stand-ins for a console font: each a character that code page 437 has.
bool InCodePage437(const std::string& text) {
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never reach 256. The
    // whole string is compared, so a text of two characters is refused even if both are in the
    // code page.
    for (int code = 0; code < 256; ++code) {
        if (front::Cp437ToUtf8(static_cast<uint8_t>(code)) == text) return true;
    }
    return false;
}

TEST(Lookalike, EveryCursorShapeOfTheDemoHasAPictureAndTheArrowsPointWhereTheirTipsAre) {
    using front::term::Lookalikes;
    const char* const kArrows[] = {"↖", "↙", "↗", "↘"};  // codes 224-227
    // Code page 437 has no diagonal arrows, so a slash along the arrow's line has to do, and
    // opposite arrows share one: ↖ and ↘ are both a backslash.
    const char* const kConsoleArrows[] = {"\\", "/", "/", "\\"};
    for (int i = 0; i < demo::kCursorGlyphCount; ++i) {
        uint8_t rows[32] = {};
        std::copy_n(demo::CursorGlyphs + i * demo::kCursorGlyphBytes, demo::kCursorGlyphBytes,
                    rows);
        for (const Lookalikes set : {Lookalikes::Quadrants, Lookalikes::Sextants}) {
            const std::string shown = front::term::GlyphLookalike(rows, 16, set);
            // A block is the fallback for shapes the table does not know: none of these.
            EXPECT_FALSE(shown.size() == 4 && shown.rfind("\xF0\x9F\xAC", 0) == 0)
                << "code " << 224 + i << " has no picture of its own: " << shown;
            // E2 96 begins U+2580 to U+25BF, which takes in the block elements but also ▥ (E2 96
            // A5), a picture rather than a measure of ink, so it is let through by name.
            EXPECT_FALSE(shown.rfind("\xE2\x96", 0) == 0 && shown != "▥" && shown != "◤")
                << "code " << 224 + i << " shows as a block: " << shown;
            EXPECT_NE(shown, "?") << "code " << 224 + i;
            if (i < 4) {
                EXPECT_EQ(shown, kArrows[i]) << "code " << 224 + i;
            }
        }
        const std::string console = front::term::GlyphLookalike(rows, 16, Lookalikes::Cp437);
        EXPECT_TRUE(InCodePage437(console)) << "code " << 224 + i << ": " << console;
        if (i < 4) {
            EXPECT_EQ(console, kConsoleArrows[i]) << "code " << 224 + i;
        }
    }
}

TEST(Lookalike, OtherShapesBecomeTheBlockOfTheirInk) {
    using front::term::Lookalikes;
    struct Case {
        std::vector<uint8_t> rows;  // 16 scan lines
        Lookalikes set;
        const char* expected;
    };
    // Five full lines of 16: the top half has ink in 5 of its 8 lines, more than half, and so
    // shows as ▀, while the bottom half has none.
    const std::vector<uint8_t> top_third{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0,
                                         0,    0,    0,    0,    0,    0, 0, 0};
    // Six lines of four pixels: 24 of the 32 pixels in the bottom left quadrant, but 24 of 64 in
    // the bottom half, so ▄ is only the closest choice when the set has no quadrants.
    const std::vector<uint8_t> bottom_left{0, 0, 0,    0,    0,    0,    0,    0,
                                           0, 0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0};
    // Six pixels in all, two in each upper quadrant and one in each lower one, so the result is a
    // space though the shape is not empty.
    const std::vector<uint8_t> dots{0x81, 0, 0, 0, 0, 0, 0, 0x18, 0, 0, 0, 0, 0, 0, 0, 0x81};
    const std::vector<uint8_t> diagonal{0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0,
                                        0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F};
    const Case cases[] = {
        {std::vector<uint8_t>(16, 0x00), Lookalikes::Quadrants, " "},
        {std::vector<uint8_t>(16, 0xFF), Lookalikes::Quadrants, "█"},
        {std::vector<uint8_t>(16, 0xF0), Lookalikes::Quadrants, "▌"},
        {std::vector<uint8_t>(16, 0x0F), Lookalikes::Sextants, "▐"},
        // Ink in the top third only: the sextant of the two top sixths, the upper half block.
        {top_third, Lookalikes::Sextants, "🬂"},
        {top_third, Lookalikes::Quadrants, "▀"},
        // The bottom left sixth only; the bottom left quadrant.
        {bottom_left, Lookalikes::Sextants, "🬏"},
        {bottom_left, Lookalikes::Quadrants, "▖"},
        {bottom_left, Lookalikes::Cp437, "▄"},  // the nearest a console font has
        {diagonal, Lookalikes::Quadrants, "▚"},
        {diagonal, Lookalikes::Cp437, "▒"},
        // A thin dot pattern, less than half of any part: nothing.
        {dots, Lookalikes::Sextants, " "},
        {dots, Lookalikes::Quadrants, " "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(front::term::GlyphLookalike(c.rows.data(), 16, c.set), c.expected)
            << static_cast<int>(c.set);
    }
}

// What the terminal answered: sixels by attribute 4 of its device attributes, kitty by its
// query's OK; the answer is complete with the device attributes.
TEST(TerminalAnswers, GraphicsFromTheDeviceAttributesAndKittysReply) {
    struct Case {
        const char* bytes;
        bool complete, sixel, kitty;
    };
    // The attributes between ESC [ ? and the final c are compared as whole numbers. The sequence
    // cut off after 62;4 is incomplete and reports no sixels, although the 4 has arrived. The
    // kitty reply that carries an error instead of OK leaves kitty false.
    const Case cases[] = {
        {"\x1b[?62;4;22c", true, true, false},
        {"\x1b[?4c", true, true, false},
        {"\x1b[?64;22;42c", true, false, false},  // 42 is not 4
        {"\x1b_Gi=31;OK\x1b\\\x1b[?62;22c", true, false, true},
        {"\x1b_Gi=31;ENOTSUPPORTED:x\x1b\\\x1b[?1;2c", true, false, false},
        {"\x1b[?62;4", false, false, false},  // not all there yet
        {"", false, false, false},
    };
    for (const Case& c : cases) {
        const front::term::GraphicsAnswer answer = front::term::ReadGraphicsAnswer(c.bytes);
        EXPECT_EQ(answer.complete, c.complete) << c.bytes + 1;
        EXPECT_EQ(answer.sixel, c.sixel) << c.bytes + 1;
        EXPECT_EQ(answer.kitty, c.kitty) << c.bytes + 1;
    }
}

TEST(TerminalKeys, TheTerminalsKeysGiveTheBiosWordsOfTheUsKeyboard) {
    struct Case {
        int code;
        const char* name;
        bool alt;
        // The BIOS keyboard word: scan code in the high byte, character in the low one, so 0x1E61
        // for a is scan code 1Eh and character 61h. No value means that the key has no word, which
        // is not the same as a word of zero.
        std::optional<uint16_t> word;
    };
    // curses numbers function keys in one run, here with 12 to each shift state: KEY_F(13) is 12 +
    // 1, Shift+F1; KEY_F(26) is 24 + 2, Ctrl+F2; KEY_F(49) is 48 + 1, Alt+F1. Codes above KEY_MAX
    // are given out at run time, so such keys can be told only by name, where the ending 5 stands
    // for Ctrl. With alt set, x and X give the same word, whose character byte is 0.
    const Case cases[] = {
        {'a', "a", false, 0x1E61},
        {'A', "A", false, 0x1E41},
        {'7', "7", false, 0x0837},
        {'?', "?", false, 0x353F},
        {0x0D, "^M", false, 0x1C0D},
        {0x1B, "^[", false, 0x011B},
        {0x09, "^I", false, 0x0F09},
        {0x7F, "^?", false, 0x0E08},
        {KEY_BACKSPACE, "", false, 0x0E08},
        {KEY_BTAB, "", false, 0x0F00},
        {0x03, "^C", false, 0x2E03},
        {0x1A, "^Z", false, 0x2C1A},
        {'x', "x", true, 0x2D00},
        {'X', "X", true, 0x2D00},  // Alt+X
        {'1', "1", true, 0x7800},
        {KEY_F(1), "", false, 0x3B00},
        {KEY_F(10), "", false, 0x4400},
        {KEY_F(11), "", false, std::nullopt},  // no word for F11 in function 00h
        {KEY_F(13), "", false, 0x5400},        // Shift+F1
        {KEY_F(26), "", false, 0x5F00},        // Ctrl+F2
        {KEY_F(49), "", false, 0x6800},        // Alt+F1
        {KEY_F(2), "", true, 0x6900},          // Escape, then F2: Alt+F2
        {KEY_UP, "", false, 0x4800},
        {KEY_DOWN, "", false, 0x5000},
        {KEY_LEFT, "", false, 0x4B00},
        {KEY_RIGHT, "", false, 0x4D00},
        {KEY_HOME, "", false, 0x4700},
        {KEY_END, "", false, 0x4F00},
        {KEY_PPAGE, "", false, 0x4900},
        {KEY_NPAGE, "", false, 0x5100},
        {KEY_IC, "", false, 0x5200},
        {KEY_DC, "", false, 0x5300},
        {KEY_SLEFT, "", false, 0x4B00},               // Shift does not change the grey arrows
        {KEY_MAX + 20, "kLFT5", false, 0x7300},       // Ctrl+Left
        {KEY_MAX + 21, "kRIT5", false, 0x7400},       // Ctrl+Right
        {KEY_MAX + 22, "kHOM5", false, 0x7700},       // Ctrl+Home
        {KEY_MAX + 23, "kUP5", false, std::nullopt},  // Ctrl+Up: no word
        {KEY_MAX + 24, "kUP9", false, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(front::term::BiosWordForKey(c.code, c.name, c.alt), c.word)
            << "code " << c.code << " name " << c.name << " alt " << c.alt;
    }
}

TextPicture Blank() {
    TextPicture picture;
    for (Cell& cell : picture.cells) cell = Cell{};
    return picture;
}

const front::term::Palette& ColourDisplay() {
    // Static, so that a reference into the machine's palette stays good after the return, for as
    // long as a painter uses it.
    static const pc::Machine machine;
    return pc::DisplayColours(machine);
}

TEST(Painter, OnlyChangedCellsAreSentAndOnlyTheColoursThatChanged) {
    // One painter serves the whole test because it remembers the cells, colours and cursor place
    // it last sent; each step below relies on the state the step before left. The readable show
    // and hide texts make cursor commands easy to spot in the output.
    Painter painter({ColourDepth::Direct, true, "[show]", "[hide]"}, ColourDisplay());
    painter.Resize(25, 80);
    TextPicture picture = Blank();
    std::string out;
    painter.Paint(picture, out);
    EXPECT_EQ(out.rfind("\x1b[0m\x1b[2J", 0), 0u) << "a first paint clears the terminal";
    EXPECT_NE(out.find("38;2;170;170;170"), std::string::npos);
    out.clear();
    painter.Paint(picture, out);
    EXPECT_EQ(out, "") << "nothing changed, nothing sent";

    // Row 12, column 40 count from 0, the terminal's positions from 1, hence 13;41. The colours
    // are those already in force, so none is sent.
    picture.at(12, 40).SetText("↖");
    out.clear();
    painter.Paint(picture, out);
    EXPECT_EQ(out, "\x1b[13;41H↖");

    // Drawing the arrow has moved the terminal's cursor to this cell, so no move is sent, and as
    // the foreground is unchanged only the background follows: colour 4 is red, 170;0;0.
    picture.at(12, 41).bg = 4;
    picture.at(12, 41).SetText("x");
    out.clear();
    painter.Paint(picture, out);
    EXPECT_EQ(out, "\x1b[48;2;170;0;0mx") << "the cursor already stands there";

    picture.cursor = std::pair<int, int>{0, 0};
    out.clear();
    painter.Paint(picture, out);
    EXPECT_EQ(out, "\x1b[1;1H[show]");
}

TEST(Painter, ColoursAtEachDepthAndThePictureCentred) {
    struct Case {
        ColourDepth depth;
        uint8_t fg, bg;
        bool blink;
        // What must follow the move to the first cell. At 16 colours the PC's red and blue bits
        // change places: colour 1, blue, is 44 as a background and colour 4, red, is 31 as a
        // foreground; bright foregrounds take the 90s. At 8 colours brightness becomes bold, so 12
        // is 1;31.
        std::string sgr;
    };
    // In the 256-colour cube an index is 16 + 36r + 6g + b: 227 is r 5, g 5, b 1, or 255;255;95,
    // close to 255;255;85, and 19 is b 3, or 0;0;175, close to 0;0;170.
    const Case cases[] = {
        {ColourDepth::Direct, 14, 1, false, "\x1b[0;38;2;255;255;85;48;2;0;0;170m"},
        {ColourDepth::Colours256, 14, 1, false, "\x1b[0;38;5;227;48;5;19m"},
        {ColourDepth::Colours16, 14, 1, false, "\x1b[0;93;44m"},
        {ColourDepth::Colours16, 4, 6, true, "\x1b[0;5;31;43m"},
        {ColourDepth::Colours8, 12, 0, false, "\x1b[0;1;31;40m"},
    };
    for (const Case& c : cases) {
        Painter painter({c.depth, true, "", ""}, ColourDisplay());
        painter.Resize(45, 100);  // 10 spare rows and 10 spare columns each side
        TextPicture picture = Blank();
        // All cells are alike, so the first move is followed at once by the full set of colours
        // that the search looks for.
        for (Cell& cell : picture.cells) cell.fg = c.fg, cell.bg = c.bg, cell.blink = c.blink;
        std::string out;
        painter.Paint(picture, out);
        EXPECT_NE(out.find("\x1b[11;11H" + c.sgr), std::string::npos)
            << static_cast<int>(c.depth) << ": " << out.substr(0, 60);
    }
}

TEST(TerminalView, LoadedShapesShowAsLookalikesAndTheRestAsCodePage437) {
    pc::Machine machine;
    machine.WriteByte(0xB800, 0, 'A');
    machine.WriteByte(0xB800, 2, 0xE0);
    machine.WriteByte(0xB800, 4, 'B');
    // Only B gets a shape of its own; E0h is left as the ROM has it, so the same code that the
    // demo uses for its first cursor shape, 224, shows here as α.
    uint8_t* glyph = machine.adapter().WritableGlyph(0, 'B');
    std::fill_n(glyph, 16, 0xFF);
    TextPicture picture;
    front::term::CaptureText(pc::MachineHandle(machine), picture);
    EXPECT_EQ(picture.at(0, 0).view(), "A");
    EXPECT_EQ(picture.at(0, 1).view(), "α") << "the ROM's own shape: the code page's picture";
    EXPECT_EQ(picture.at(0, 2).view(), "█") << "a loaded full block";
}

// The terminal shows the display's colours: a VGA's monochrome display sums them to grey, a
// monochrome text display glows in its phosphor at black, normal (the grey of colour 7) and
// intense levels. Checked on a few cells against those rules, at 24 bits and at 16 colours.
TEST(TerminalView, MonochromeDisplaysShowGreyAndTheirPhosphorAtEachDepth) {
    // The greys the BIOS sums colours to on the DAC's 6-bit values, worked by hand: blue 5,
    // red 13, light grey 42, light green 46, yellow 58, widened to 8 bits.
    auto grey = [](int index) {
        // The 6-bit values v widen as 4v + v / 16: 5 gives 14h, 13 gives 34h, 42 gives AAh. Just
        // the five indexes used below are known; another would get yellow's grey.
        switch (index) {
            case 1:
                return 0x14;
            case 4:
                return 0x34;
            case 7:
                return 0xAA;
            case 10:
                return 0xBA;
            default:
                return 0xEB;  // 14
        }
    };
    auto sgr = [](const char* what, std::array<int, 3> c) {
        return std::string(what) + std::to_string(c[0]) + ';' + std::to_string(c[1]) + ';' +
               std::to_string(c[2]);
    };
    auto glow = [&](std::array<int, 3> full, int index) {
        const int level = grey(index);
        // Adding 127 rounds to nearest: amber's green, 176, at level 170 is 30047 / 255 = 117. The
        // array came in by value, so kAmber itself stays as it is.
        for (int& channel : full) channel = (channel * level + 127) / 255;
        return full;
    };
    const std::array<int, 3> kAmber = {0xFF, 0xB0, 0x00};
    struct Case {
        pc::AdapterProfile adapter;
        pc::Machine::Phosphor phosphor;
        uint8_t mode;
        uint8_t attribute;
        std::array<int, 3> fg, bg;
        std::string sgr16;  // at 16 colours: the nearest standard ones
    };
    const int yellow = grey(14), blue = grey(1);
    // The attribute's low four bits are the foreground and the next three the background; the top
    // bit is clear in each case, so no blink is expected. The second case asks for amber on a VGA
    // and still expects grey, as the phosphor counts here only for the MDA. Its background grey,
    // 34h, is nearer to the dark grey 55h than to black, hence 100.
    const Case cases[] = {
        {pc::AdapterProfile::VgaMono,
         pc::Machine::Phosphor::kWhite,
         3,
         0x1E,
         {yellow, yellow, yellow},
         {blue, blue, blue},
         "\x1b[0;97;40m"},
        {pc::AdapterProfile::VgaMono,
         pc::Machine::Phosphor::kAmber,
         3,
         0x4A,
         {grey(10), grey(10), grey(10)},
         {grey(4), grey(4), grey(4)},
         "\x1b[0;37;100m"},
        {pc::AdapterProfile::Mda,
         pc::Machine::Phosphor::kAmber,
         7,
         0x07,
         glow(kAmber, 7),
         {0, 0, 0},
         "\x1b[0;33;40m"},
        {pc::AdapterProfile::Mda,
         pc::Machine::Phosphor::kAmber,
         7,
         0x0F,
         kAmber,
         {0, 0, 0},
         "\x1b[0;93;40m"},
        {pc::AdapterProfile::Mda,
         pc::Machine::Phosphor::kAmber,
         7,
         0x70,
         {0, 0, 0},
         glow(kAmber, 7),
         "\x1b[0;30;43m"},
        {pc::AdapterProfile::Mda,
         pc::Machine::Phosphor::kGreen,
         7,
         0x0F,
         {0x33, 0xFF, 0x33},
         {0, 0, 0},
         "\x1b[0;92;40m"},
    };
    for (const Case& c : cases) {
        pc::Machine machine(pc::Machine::Options{c.adapter, true, c.phosphor});
        pc::Registers set_mode;
        // A mode number alone in AX leaves AH = 0, the BIOS's set-mode function. The mode is set
        // before the cells are written, since setting it clears the screen.
        set_mode.ax = c.mode;
        machine.Interrupt(0x10, set_mode);
        const uint16_t segment = c.mode == 7 ? 0xB000 : 0xB800;
        for (int i = 0; i < 80 * 25; ++i) {
            machine.WriteByte(segment, static_cast<uint16_t>(2 * i), 'x');
            machine.WriteByte(segment, static_cast<uint16_t>(2 * i + 1), c.attribute);
        }
        TextPicture picture;
        front::term::CaptureText(pc::MachineHandle(machine), picture);
        const std::string want = sgr("38;2;", c.fg) + ';' + sgr("48;2;", c.bg) + 'm';
        for (ColourDepth depth : {ColourDepth::Direct, ColourDepth::Colours16}) {
            // The palette comes from this case's machine, not from ColourDisplay(), as it is what
            // carries the greys or the phosphor.
            Painter painter({depth, true, "", ""}, pc::DisplayColours(machine));
            painter.Resize(25, 80);
            std::string out;
            painter.Paint(picture, out);
            const std::string expected =
                depth == ColourDepth::Direct ? "\x1b[1;1H\x1b[0;" + want : "\x1b[1;1H" + c.sgr16;
            EXPECT_NE(out.find(expected), std::string::npos)
                << pc::AdapterProfileName(c.adapter) << " attribute " << int(c.attribute) << ": "
                << out.substr(0, 60);
        }
    }
}

}  // namespace
