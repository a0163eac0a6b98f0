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

}  // namespace front
