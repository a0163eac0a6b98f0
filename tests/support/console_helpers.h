// Test helpers for the text screen: cells, rows of the text dump, UTF-8 code points and the BIOS
// cursor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/common/dumps.h"
#include "platform/host/machine_handle.h"
#include "platform/machine/machine.h"
#include "platform/seam/bios_data.h"
#include "platform/seam/seam.h"

namespace test {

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

// Row `row` (from 1) of the text dump: the characters as their pictures in UTF-8, trailing blanks
// dropped.
inline std::string RowText(pc::Machine& m, int row) {
    const std::string dump = front::TextDump(pc::MachineHandle(m));
    size_t start = 0;
    for (int r = 1; r < row && start < dump.size(); ++r) start = dump.find('\n', start) + 1;
    std::string text = dump.substr(start, dump.find('\n', start) - start);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Code points of a UTF-8 string; -1 for a malformed sequence.
inline std::vector<int> CodePoints(std::string_view text) {
    std::vector<int> points;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80 ? 1 : lead >> 5 == 6 ? 2 : lead >> 4 == 14 ? 3 : 0;
        if (length == 0 || i + length > text.size()) return {-1};
        int point = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if (next >> 6 != 2) return {-1};
            point = point << 6 | (next & 0x3F);
        }
        points.push_back(point);
        i += length;
    }
    return points;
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

}  // namespace test
