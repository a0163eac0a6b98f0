// The window's keyboard: host keys (SDL scancodes, with their modifiers) and the words that the
// keyboard BIOS of a US keyboard puts into its buffer for them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "frontend/common/keys.h"

#if GLYPHDEMO_HAVE_WINDOW
#include "frontend/window/host_keys.h"
#endif

namespace {

using front::KeyForPress;
using front::PhysicalKey;
using front::ShiftState;

std::string Hex(std::optional<uint16_t> word) {
    if (!word) return "none";
    char text[8];
    std::snprintf(text, sizeof text, "%04X", *word);
    return text;
}

// Every character that a script can type is what the US keyboard gives for the key that bears
// it, with Shift where the character needs it: the script's table and the window's agree.
TEST(KeyForPress, AgreesWithTheScriptKeysForEveryPrintableCharacter) {
    for (int c = 32; c <= 126; ++c) {
        const std::optional<uint16_t> typed = front::KeyForChar(static_cast<char>(c));
        ASSERT_TRUE(typed.has_value()) << c;
        const PhysicalKey key{static_cast<uint8_t>(*typed >> 8)};
        const std::optional<uint16_t> plain = KeyForPress(key, {});
        ShiftState shift;
        shift.shift = true;
        const std::optional<uint16_t> shifted = KeyForPress(key, shift);
        EXPECT_TRUE(plain == typed || shifted == typed)
            << "'" << static_cast<char>(c) << "': script " << Hex(typed) << ", keyboard "
            << Hex(plain) << " / " << Hex(shifted);
    }
}

TEST(KeyForPress, AgreesWithTheScriptKeysForNamedKeys) {
    struct Named {
        const char* name;
        PhysicalKey key;
    };
    const Named cases[] = {
        {"Enter", {0x1C}},      {"Esc", {0x01}},         {"Space", {0x39}},
        {"Tab", {0x0F}},        {"Backspace", {0x0E}},   {"F1", {0x3B}},
        {"F10", {0x44}},        {"Up", {0x48, true}},    {"Down", {0x50, true}},
        {"Left", {0x4B, true}}, {"Right", {0x4D, true}}, {"Home", {0x47, true}},
        {"End", {0x4F, true}},  {"PgUp", {0x49, true}},  {"PgDn", {0x51, true}},
        {"Ins", {0x52, true}},  {"Del", {0x53, true}},
    };
    for (const Named& c : cases) {
        EXPECT_EQ(Hex(KeyForPress(c.key, {})), Hex(front::KeyForName(c.name))) << c.name;
    }
}

// The words of the shift states that a program can tell apart, a few of each kind of key.
TEST(KeyForPress, ShiftCtrlAndAltForms) {
    struct Case {
        PhysicalKey key;
        ShiftState state;
        std::optional<uint16_t> word;
    };
    ShiftState shift, ctrl, alt, caps, num, caps_shift, num_shift, ctrl_alt;
    shift.shift = true;
    ctrl.ctrl = true;
    alt.alt = true;
    caps.caps_lock = true;
    num.num_lock = true;
    caps_shift.caps_lock = caps_shift.shift = true;
    num_shift.num_lock = num_shift.shift = true;
    ctrl_alt.ctrl = ctrl_alt.alt = true;
    const Case cases[] = {
        {{0x1E}, {}, 0x1E61},          // a
        {{0x1E}, shift, 0x1E41},       // A
        {{0x1E}, caps, 0x1E41},        // Caps Lock: A
        {{0x1E}, caps_shift, 0x1E61},  // Caps Lock and Shift: a
        {{0x1E}, ctrl, 0x1E01},        // Ctrl+A
        {{0x1E}, alt, 0x1E00},         // Alt+A
        {{0x1E}, ctrl_alt, 0x1E00},    // Alt comes before Ctrl
        {{0x32}, ctrl, 0x320D},        // Ctrl+M is a carriage return with M's scan code
        {{0x03}, {}, 0x0332},          // 2
        {{0x03}, shift, 0x0340},       // @
        {{0x03}, ctrl, 0x0300},        // Ctrl+2 is NUL
        {{0x03}, alt, 0x7900},         // Alt+2
        {{0x07}, ctrl, 0x071E},        // Ctrl+6
        {{0x0B}, alt, 0x8100},         // Alt+0
        {{0x04}, ctrl, std::nullopt},  // Ctrl+3: no code
        {{0x02}, caps, 0x0231},        // Caps Lock leaves digits alone
        {{0x0C}, ctrl, 0x0C1F},        // Ctrl+-
        {{0x0D}, alt, 0x8300},         // Alt+=
        {{0x1A}, ctrl, 0x1A1B},        // Ctrl+[ is Escape's character
        {{0x2B}, shift, 0x2B7C},       // |
        {{0x27}, alt, std::nullopt},   // Alt+; came with the enhanced keyboard only
        {{0x01}, {}, 0x011B},          // Esc
        {{0x01}, ctrl, 0x011B},
        {{0x01}, alt, std::nullopt},
        {{0x0E}, ctrl, 0x0E7F},   // Ctrl+Backspace
        {{0x0F}, shift, 0x0F00},  // Shift+Tab
        {{0x0F}, ctrl, std::nullopt},
        {{0x1C}, ctrl, 0x1C0A},  // Ctrl+Enter
        {{0x1C}, alt, std::nullopt},
        {{0x39}, alt, 0x3920},  // Space is a blank in every state
        {{0x3B}, {}, 0x3B00},   // F1
        {{0x3B}, shift, 0x5400},
        {{0x3B}, ctrl, 0x5E00},
        {{0x3B}, alt, 0x6800},
        {{0x44}, shift, 0x5D00},     // Shift+F10
        {{0x44}, alt, 0x7100},       // Alt+F10
        {{0x57}, {}, std::nullopt},  // F11: function 00h has no code for it
        {{0x48}, {}, 0x4800},        // keypad 8, Num Lock off: Up
        {{0x48}, num, 0x4838},       // Num Lock on: 8
        {{0x48}, shift, 0x4838},     // Shift turns Num Lock round
        {{0x48}, num_shift, 0x4800},
        {{0x4C}, {}, std::nullopt},  // keypad 5 without Num Lock
        {{0x4C}, num, 0x4C35},
        {{0x53}, num, 0x532E},               // keypad .
        {{0x47}, ctrl, 0x7700},              // Ctrl+Home on the keypad
        {{0x4A}, shift, 0x4A2D},             // keypad -
        {{0x37}, {}, 0x372A},                // keypad *
        {{0x48, true}, num, 0x4800},         // grey Up ignores Num Lock
        {{0x48, true}, shift, 0x4800},       // and Shift
        {{0x48, true}, ctrl, std::nullopt},  // Ctrl+Up came with the enhanced keyboard only
        {{0x4B, true}, ctrl, 0x7300},        // Ctrl+Left
        {{0x4D, true}, ctrl, 0x7400},        // Ctrl+Right
        {{0x49, true}, ctrl, 0x8400},        // Ctrl+PgUp
        {{0x51, true}, ctrl, 0x7600},        // Ctrl+PgDn
        {{0x4F, true}, ctrl, 0x7500},        // Ctrl+End
        {{0x53, true}, {}, 0x5300},          // Del
        {{0x1C, true}, {}, 0x1C0D},          // keypad Enter reads as Enter
        {{0x35, true}, shift, 0x352F},       // keypad / is / even with Shift
        {{0x2A}, {}, std::nullopt},          // left Shift alone
        {{0x00}, {}, std::nullopt},
        {{0xFF}, {}, std::nullopt},
        {{0x10, true}, {}, std::nullopt},  // no grey key has Q's scan code
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Hex(KeyForPress(c.key, c.state)), Hex(c.word))
            << "scan " << Hex(uint16_t{c.key.scan}) << (c.key.grey ? " grey" : "") << " shift "
            << c.state.shift << " ctrl " << c.state.ctrl << " alt " << c.state.alt << " caps "
            << c.state.caps_lock << " num " << c.state.num_lock;
    }
}

// Without Ctrl and Alt a key's word carries its own scan code: a slip in the table's words
// (a character under the wrong key) shows here.
TEST(KeyForPress, PlainAndShiftedWordsCarryTheKeysScanCode) {
    ShiftState shift, num;
    shift.shift = true;
    num.num_lock = true;
    for (const ShiftState& state : {ShiftState{}, shift, num}) {
        for (int scan = 0; scan < 0x45; ++scan) {  // F1 to F10 shifted have codes of their own
            for (bool grey : {false, true}) {
                const auto word = KeyForPress({static_cast<uint8_t>(scan), grey}, state);
                if (word && !(state.shift && scan >= 0x3B)) {
                    EXPECT_EQ(*word >> 8, scan) << Hex(word) << (grey ? " grey" : "");
                }
            }
        }
        for (int scan = 0x45; scan < 0x100; ++scan) {
            for (bool grey : {false, true}) {
                const auto word = KeyForPress({static_cast<uint8_t>(scan), grey}, state);
                if (word) {
                    EXPECT_EQ(*word >> 8, scan) << Hex(word) << (grey ? " grey" : "");
                }
            }
        }
    }
}

#if GLYPHDEMO_HAVE_WINDOW

using front::BiosKeyFor;

TEST(HostKeys, UsKeyboardWordsForHostKeys) {
    struct Case {
        SDL_Scancode scancode;
        uint16_t modifiers;
        std::optional<uint16_t> word;
    };
    const Case cases[] = {
        {SDL_SCANCODE_A, KMOD_NONE, 0x1E61},
        {SDL_SCANCODE_A, KMOD_LSHIFT, 0x1E41},
        {SDL_SCANCODE_A, KMOD_RSHIFT, 0x1E41},
        {SDL_SCANCODE_A, KMOD_CAPS, 0x1E41},
        {SDL_SCANCODE_A, KMOD_RCTRL, 0x1E01},
        {SDL_SCANCODE_A, KMOD_LALT, 0x1E00},
        {SDL_SCANCODE_A, KMOD_MODE, 0x1E00},  // AltGr is the right Alt key
        {SDL_SCANCODE_Q, KMOD_NONE, 0x1071},
        {SDL_SCANCODE_Z, KMOD_NONE, 0x2C7A},
        {SDL_SCANCODE_Y, KMOD_NONE, 0x1579},  // by place, whatever the host layout calls it
        {SDL_SCANCODE_M, KMOD_NONE, 0x326D},
        {SDL_SCANCODE_1, KMOD_NONE, 0x0231},
        {SDL_SCANCODE_1, KMOD_SHIFT, 0x0221},
        {SDL_SCANCODE_0, KMOD_NONE, 0x0B30},
        {SDL_SCANCODE_0, KMOD_ALT, 0x8100},
        {SDL_SCANCODE_MINUS, KMOD_NONE, 0x0C2D},
        {SDL_SCANCODE_EQUALS, KMOD_SHIFT, 0x0D2B},
        {SDL_SCANCODE_LEFTBRACKET, KMOD_NONE, 0x1A5B},
        {SDL_SCANCODE_RIGHTBRACKET, KMOD_SHIFT, 0x1B7D},
        {SDL_SCANCODE_BACKSLASH, KMOD_NONE, 0x2B5C},
        {SDL_SCANCODE_SEMICOLON, KMOD_SHIFT, 0x273A},
        {SDL_SCANCODE_APOSTROPHE, KMOD_SHIFT, 0x2822},
        {SDL_SCANCODE_GRAVE, KMOD_SHIFT, 0x297E},
        {SDL_SCANCODE_COMMA, KMOD_NONE, 0x332C},
        {SDL_SCANCODE_PERIOD, KMOD_SHIFT, 0x343E},
        {SDL_SCANCODE_SLASH, KMOD_SHIFT, 0x353F},
        {SDL_SCANCODE_ESCAPE, KMOD_NONE, 0x011B},
        {SDL_SCANCODE_RETURN, KMOD_NONE, 0x1C0D},
        {SDL_SCANCODE_RETURN, KMOD_CTRL, 0x1C0A},
        {SDL_SCANCODE_KP_ENTER, KMOD_NONE, 0x1C0D},
        {SDL_SCANCODE_BACKSPACE, KMOD_NONE, 0x0E08},
        {SDL_SCANCODE_TAB, KMOD_NONE, 0x0F09},
        {SDL_SCANCODE_TAB, KMOD_SHIFT, 0x0F00},
        {SDL_SCANCODE_SPACE, KMOD_NONE, 0x3920},
        {SDL_SCANCODE_F1, KMOD_NONE, 0x3B00},
        {SDL_SCANCODE_F5, KMOD_NONE, 0x3F00},
        {SDL_SCANCODE_F10, KMOD_NONE, 0x4400},
        {SDL_SCANCODE_F10, KMOD_CTRL, 0x6700},
        {SDL_SCANCODE_F11, KMOD_NONE, std::nullopt},
        {SDL_SCANCODE_F12, KMOD_NONE, std::nullopt},
        {SDL_SCANCODE_UP, KMOD_NONE, 0x4800},
        {SDL_SCANCODE_UP, KMOD_NUM, 0x4800},
        {SDL_SCANCODE_DOWN, KMOD_NONE, 0x5000},
        {SDL_SCANCODE_LEFT, KMOD_NONE, 0x4B00},
        {SDL_SCANCODE_LEFT, KMOD_CTRL, 0x7300},
        {SDL_SCANCODE_RIGHT, KMOD_NONE, 0x4D00},
        {SDL_SCANCODE_HOME, KMOD_NONE, 0x4700},
        {SDL_SCANCODE_END, KMOD_NONE, 0x4F00},
        {SDL_SCANCODE_PAGEUP, KMOD_NONE, 0x4900},
        {SDL_SCANCODE_PAGEDOWN, KMOD_NONE, 0x5100},
        {SDL_SCANCODE_INSERT, KMOD_NONE, 0x5200},
        {SDL_SCANCODE_DELETE, KMOD_NONE, 0x5300},
        {SDL_SCANCODE_KP_8, KMOD_NONE, 0x4800},
        {SDL_SCANCODE_KP_8, KMOD_NUM, 0x4838},
        {SDL_SCANCODE_KP_0, KMOD_NUM, 0x5230},
        {SDL_SCANCODE_KP_PERIOD, KMOD_NONE, 0x5300},
        {SDL_SCANCODE_KP_5, KMOD_NUM, 0x4C35},
        {SDL_SCANCODE_KP_DIVIDE, KMOD_NONE, 0x352F},
        {SDL_SCANCODE_KP_MULTIPLY, KMOD_NONE, 0x372A},
        {SDL_SCANCODE_KP_MINUS, KMOD_NONE, 0x4A2D},
        {SDL_SCANCODE_KP_PLUS, KMOD_NONE, 0x4E2B},
        {SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, std::nullopt},
        {SDL_SCANCODE_LCTRL, KMOD_LCTRL, std::nullopt},
        {SDL_SCANCODE_RALT, KMOD_RALT, std::nullopt},
        {SDL_SCANCODE_CAPSLOCK, KMOD_NONE, std::nullopt},
        {SDL_SCANCODE_NUMLOCKCLEAR, KMOD_NONE, std::nullopt},
        {SDL_SCANCODE_LGUI, KMOD_NONE, std::nullopt},
        {SDL_SCANCODE_PRINTSCREEN, KMOD_NONE, std::nullopt},
        {SDL_SCANCODE_PAUSE, KMOD_NONE, std::nullopt},
        {SDL_SCANCODE_NONUSBACKSLASH, KMOD_NONE, std::nullopt},
        {SDL_SCANCODE_VOLUMEUP, KMOD_NONE, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Hex(BiosKeyFor(c.scancode, c.modifiers)), Hex(c.word))
            << "scancode " << static_cast<int>(c.scancode) << " modifiers " << c.modifiers;
    }
}

#endif  // GLYPHDEMO_HAVE_WINDOW

}  // namespace
