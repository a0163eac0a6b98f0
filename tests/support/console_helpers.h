// Test helpers for the text screen: cells, rows as text and the BIOS cursor.
#pragma once

#include <cstdint>
#include <string>

#include "platform/machine/machine.h"
#include "platform/seam/bios_data.h"
#include "platform/seam/seam.h"

namespace console_test {

constexpr int kColumns = 80;
constexpr int kRows = 25;

inline uint16_t CellOffset(int row, int column) {
    return static_cast<uint16_t>(((row - 1) * kColumns + (column - 1)) * 2);
}

inline uint16_t Cell(pc::Machine& m, int row, int column,
                     uint16_t segment = pc::kColourTextSegment) {
    return m.ReadWord(segment, CellOffset(row, column));
}
inline uint8_t CharAt(pc::Machine& m, int row, int column) {
    return static_cast<uint8_t>(Cell(m, row, column));
}
inline uint8_t AttrAt(pc::Machine& m, int row, int column) {
    return static_cast<uint8_t>(Cell(m, row, column) >> 8);
}

// The characters of a row, trailing blanks dropped.
inline std::string RowText(pc::Machine& m, int row, uint16_t segment = pc::kColourTextSegment) {
    std::string text;
    for (int column = 1; column <= kColumns; ++column) {
        text += static_cast<char>(Cell(m, row, column, segment) & 0xFF);
    }
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// The whole screen, one line per row, for failure messages.
inline std::string ScreenText(pc::Machine& m, uint16_t segment = pc::kColourTextSegment) {
    std::string text;
    for (int row = 1; row <= kRows; ++row) text += RowText(m, row, segment) + "\n";
    return text;
}

// Fills every cell of the screen with one cell value.
inline void FillScreen(pc::Machine& m, uint16_t cell, uint16_t segment = pc::kColourTextSegment) {
    for (int row = 1; row <= kRows; ++row) {
        for (int column = 1; column <= kColumns; ++column) {
            m.WriteWord(segment, CellOffset(row, column), cell);
        }
    }
}

struct Cursor {
    int row = 0, column = 0;  // 1-based
    bool operator==(const Cursor&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Cursor& c) {
    return os << "(row " << c.row << ", column " << c.column << ")";
}

// The BIOS's page 0 cursor.
inline Cursor CursorOf(pc::Machine& m) {
    const uint16_t pos = m.ReadWord(pc::kBiosDataSegment, pc::kBdaCursorPos);
    return {(pos >> 8) + 1, (pos & 0xFF) + 1};
}
// Start scan line (high byte) and end scan line (low byte) as the BIOS keeps them.
inline uint16_t CursorShape(pc::Machine& m) {
    return m.ReadWord(pc::kBiosDataSegment, pc::kBdaCursorShape);
}

}  // namespace console_test
