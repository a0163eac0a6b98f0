// The terminal's keys, as ncurses decodes them from terminfo, into the words of the keyboard BIOS
// of a US keyboard (the table in frontend/common/keys.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace front::term {

// `code` as wgetch returns it, `name` as keyname() gives it (the extended keys such as "kUP5"
// have no code of their own), `alt` when Escape came right before it. Nothing for keys that the
// BIOS has no word for.
std::optional<uint16_t> BiosWordForKey(int code, std::string_view name, bool alt);

// The keys the terminal view keeps for itself, which the BIOS has no code for: Ctrl+F12 and
// Ctrl+Shift+F12 (F36 and F48 in xterm's numbering), Ctrl+F11 and Ctrl+Shift+F11 (F35, F47).
enum class HostKey { kInspector, kExportGlyphs, kScript, kNextAdapter };
std::optional<HostKey> HostKeyFor(int code);

}  // namespace front::term
