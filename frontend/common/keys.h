// The keys of a US keyboard as the keyboard BIOS reports them: one 16-bit word per key,
// scan code in the high byte and character code in the low byte (0 for function and cursor
// keys). Shared by the script runner and the window.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace front {

// A printable ASCII character (32 to 126), typed with Shift where the US layout needs it.
std::optional<uint16_t> KeyForChar(char c);

// A named key: Enter, Esc, Space, Tab, Backspace, F1 to F10, Up, Down, Left, Right, Home, End,
// PgUp, PgDn, Ins, Del. Names are matched exactly.
std::optional<uint16_t> KeyForName(std::string_view name);

// What a script's `key` command takes: one printable character other than a blank, or a name.
std::optional<uint16_t> ScriptKey(std::string_view text);

// The names KeyForName knows, for messages: "Enter, Esc, ...".
std::string_view KeyNames();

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

}  // namespace front
