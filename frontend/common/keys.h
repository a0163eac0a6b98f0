// The keys of a US keyboard as the keyboard BIOS reports them: one 16-bit word per key,
// scan code in the high byte and character code in the low byte (0 for function and cursor
// keys). Shared by the script runner and the window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace front {

// A key by where it sits on the US keyboard: its scan code, and whether it is one of the keys
// that the enhanced keyboard added beside the keypad (the grey cursor block, keypad Enter and /),
// which share scan codes with keys of the keypad.
struct PhysicalKey {
    uint8_t scan = 0;
    bool grey = false;
};

// The shift keys held and the lock keys on when a key goes down.
struct ShiftState {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool caps_lock = false;
    bool num_lock = false;
};

// The word the keyboard BIOS puts into its buffer for `key` pressed in `state`, as INT 16h
// function 00h reads it: Alt forms before Ctrl forms before Shift forms. Nothing for a key or a
// combination that the BIOS has no code for (F11, Alt+Enter, Ctrl+Up, ...) and for the shift
// and lock keys themselves.
std::optional<uint16_t> KeyForPress(PhysicalKey key, ShiftState state);

// A printable ASCII character (32 to 126), typed with Shift where the US layout needs it.
std::optional<uint16_t> KeyForChar(char c);

// A named key: Enter, Esc, Space, Tab, Backspace, F1 to F10, Up, Down, Left, Right, Home, End,
// PgUp, PgDn, Ins, Del, in any case ("esc", "F10", "pgdn"). The cursor keys are the grey ones.
std::optional<uint16_t> KeyForName(std::string_view name);

// A key with the shift keys held, as a script writes it: "Shift+Tab", "Ctrl+C", "alt+x",
// "Shift+F1", "Ctrl+Alt+Del". The modifiers come in any order and case, each once; the key is a
// name of KeyForName or one printable character: a letter names its key whatever its case,
// another character brings the Shift it needs ("Shift+1" and "!" are the same key press).
struct KeyPress {
    PhysicalKey key;
    ShiftState shift;
};
std::optional<KeyPress> ParseKeyPress(std::string_view text);

// What a script's `key` command takes: one printable character other than a blank (exactly that
// character), or a key press as ParseKeyPress reads it that the BIOS has a word for.
std::optional<uint16_t> ScriptKey(std::string_view text);

// How a script's `key` command writes `word`: the name that ScriptKey reads back as that word
// ("a", "Enter", "Shift+Tab", "Ctrl+C"); nothing for a word no key command gives (the keypad's
// digits, . + - and *, whose characters the main keyboard gives under other scan codes).
std::optional<std::string> ScriptKeyName(uint16_t word);

// The names KeyForName knows, for messages: "Enter, Esc, ...".
std::string_view KeyNames();

}  // namespace front
