/*
 * Turns the machine's 80x25 text screen and its state into text, only reading from the machine.
 * TextDump and AttrsDump share one walk over the cells, ForEachCell, and differ in the callback
 * that appends each cell's character or attribute. StateDump builds its JSON line from the machine
 * handle's values and the program status its caller passes in.
 */
#include "frontend/common/dumps.h"

#include <array>

#include "frontend/common/format.h"
#include "platform/host/machine_handle.h"

namespace front {
namespace {

// clang-format off
constexpr std::array<std::string_view, 256> kCp437 = {
    " ",  "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
    "►", "◄", "↕", "‼", "¶",  "§",  "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",
    " ",  "!",  "\"", "#",  "$",  "%",  "&",  "'",  "(",  ")",  "*",  "+",  ",",  "-",  ".",  "/",
    "0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  ":",  ";",  "<",  "=",  ">",  "?",
    "@",  "A",  "B",  "C",  "D",  "E",  "F",  "G",  "H",  "I",  "J",  "K",  "L",  "M",  "N",  "O",
    "P",  "Q",  "R",  "S",  "T",  "U",  "V",  "W",  "X",  "Y",  "Z",  "[",  "\\", "]",  "^",  "_",
    "`",  "a",  "b",  "c",  "d",  "e",  "f",  "g",  "h",  "i",  "j",  "k",  "l",  "m",  "n",  "o",
    "p",  "q",  "r",  "s",  "t",  "u",  "v",  "w",  "x",  "y",  "z",  "{",  "|",  "}",  "~",  "⌂",
    "Ç",  "ü",  "é",  "â",  "ä",  "à",  "å",  "ç",  "ê",  "ë",  "è",  "ï",  "î",  "ì",  "Ä",  "Å",
    "É",  "æ",  "Æ",  "ô",  "ö",  "ò",  "û",  "ù",  "ÿ",  "Ö",  "Ü",  "¢",  "£",  "¥",  "₧", "ƒ",
    "á",  "í",  "ó",  "ú",  "ñ",  "Ñ",  "ª",  "º",  "¿",  "⌐", "¬",  "½",  "¼",  "¡",  "«",  "»",
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
    "α",  "ß",  "Γ",  "π",  "Σ",  "σ",  "µ",  "τ",  "Φ",  "Θ",  "Ω",  "δ",  "∞", "φ",  "ε",  "∩",
    "≡", "±",  "≥", "≤", "⌠", "⌡", "÷",  "≈", "°",  "∙", "·",  "√", "ⁿ", "²",  "■", "\u00A0",
};
// clang-format on

// Calls `cell(character, attribute)` for the 80x25 cells in order; zeros in graphics modes.
template <typename CellFunction>
void ForEachCell(const pc::MachineHandle& machine, CellFunction cell, char line_end_marker,
                 std::string& out) {
    for (int row = 0; row < kDumpRows; ++row) {
        for (int col = 0; col < kDumpColumns; ++col) {
            // A cell's low byte is the character and its high byte the attribute: 1E41h gives
            // character 41h, "A", and attribute 1Eh.
            const uint16_t word = machine.Cell(row, col);
            cell(static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8));
        }
        // The line end goes straight into `out`, so the callback must append to that same string
        // for the order to hold.
        out += line_end_marker;
    }
}

}  // namespace

std::string_view Cp437ToUtf8(uint8_t code) {
    // The table has an entry for each of the 256 byte values, so no range check is needed. The
    // view points at a string literal and stays valid for the whole run.
    return kCp437[code];
}

std::string TextDump(const pc::MachineHandle& machine) {
    std::string out;
    // No picture in the table takes more than 3 bytes in UTF-8, so 25 * (80 * 3 + 1) = 6025 bytes
    // hold the largest dump without growing the string.
    out.reserve(kDumpRows * (kDumpColumns * 3 + 1));
    ForEachCell(
        machine, [&](uint8_t character, uint8_t) { out += Cp437ToUtf8(character); }, '\n', out);
    return out;
}

std::string AttrsDump(const pc::MachineHandle& machine) {
    std::string out;
    // Exact here: two digits a cell and a line end a row, 25 * 161 = 4025 bytes.
    out.reserve(kDumpRows * (kDumpColumns * 2 + 1));
    ForEachCell(
        machine, [&](uint8_t, uint8_t attribute) { AppendHexByte(out, attribute); }, '\n', out);
    return out;
}

std::string StateDump(const pc::MachineHandle& machine, const ProgramStatus& status) {
    // The BIOS counts rows and columns from 0; the dump counts from 1.
    const int cursor_row = machine.bios_cursor_row() + 1;
    const int cursor_col = machine.bios_cursor_column() + 1;
    // Visibility comes from the hardware cursor, while the position above is the BIOS's own
    // record.
    const bool cursor_visible = !machine.hardware_cursor().hidden();

    const pc::MouseState mouse = machine.mouse();
    const pc::ScreenGeometry screen = machine.geometry();
    // The mouse position is divided by the current mode's cell size and counted from 1: with cells
    // 8 wide, x = 312 gives 312 / 8 + 1 = column 40.
    const int mouse_row = mouse.y / screen.mouse_cell_height + 1;
    const int mouse_col = mouse.x / screen.mouse_cell_width + 1;
    auto boolean = [](bool b) { return b ? "true" : "false"; };

    char buffer[512];
    // The arguments must keep the order and types of the format, hence the casts to int and
    // unsigned. Eleven numbers and four true/false words leave the text well within 512 bytes; a
    // longer one would be cut off silently.
    FormatInto(buffer, sizeof buffer,
               "{\"mode\": %d, \"cursor\": {\"row\": %d, \"col\": %d, \"visible\": %s}, "
               "\"mouse\": {\"installed\": %s, \"visible\": %s, \"x\": %d, \"y\": %d, "
               "\"row\": %d, \"col\": %d, \"buttons\": %u, \"screenMask\": %u, "
               "\"cursorMask\": %u}, \"keysWaiting\": %d, \"ended\": %s, \"exitCode\": ",
               static_cast<int>(machine.bios_mode()), cursor_row, cursor_col,
               boolean(cursor_visible), boolean(mouse.installed), boolean(mouse.visible), mouse.x,
               mouse.y, mouse_row, mouse_col, static_cast<unsigned>(mouse.buttons),
               static_cast<unsigned>(mouse.screen_mask), static_cast<unsigned>(mouse.cursor_mask),
               machine.keys_waiting(), boolean(status.ended));
    std::string out = buffer;
    // Added apart from the format because it is either a number or the bare word null, which
    // stands for a program that has given no exit code.
    out += status.exit_code ? std::to_string(*status.exit_code) : "null";
    out += "}\n";
    return out;
}

}  // namespace front
