// The video BIOS's view of the screen: cursors and text cells from the BIOS data area and text
// memory, glyph cells and scrolling in the graphics mode. Read afresh on every call.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/machine/machine.h"
#include "platform/seam/bios_data.h"

namespace pc {

struct Cursor {
    uint8_t row = 0;
    uint8_t col = 0;
};

class BiosScreen {
  public:
    // Text video memory that the BIOS writes: 32 KiB from the text segment.
    static constexpr uint32_t kTextBufferBytes = 0x8000;
    static constexpr uint8_t kTextPages = 8;
    static constexpr uint8_t kBlank = 0x20;

    explicit BiosScreen(Machine& machine) : m_(machine), mode_(machine.adapter().mode) {}

    int rows() const { return mode_.rows; }
    int columns() const { return mode_.columns; }
    bool graphics() const { return mode_.graphics; }

    uint8_t active_page() const { return m_.memory().Read(kBiosDataSegment, kBdaActivePage) & 7; }
    Cursor cursor(uint8_t page) const {
        const uint16_t word = m_.memory().ReadWord(kBiosDataSegment, CursorSlot(page));
        return {static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)};
    }
    // Also moves the CRTC's cursor when `page` is the active page of a text mode.
    void SetCursor(uint8_t page, Cursor c);

    // Text cells. A cell that lies outside the text buffer is neither read nor written.
    std::optional<uint16_t> CellOffset(uint8_t page, int row, int col) const {
        const uint32_t page_start =
            static_cast<uint32_t>(page & 7) * m_.memory().ReadWord(kBiosDataSegment, kBdaPageSize);
        const uint32_t offset = page_start + (static_cast<uint32_t>(row) * columns() + col) * 2;
        if (offset + 1 >= kTextBufferBytes) return std::nullopt;
        return static_cast<uint16_t>(offset);
    }
    uint16_t ReadCell(uint8_t page, int row, int col) const {
        const auto offset = CellOffset(page, row, col);
        if (!offset) return 0;
        return m_.ReadWord(mode_.text_segment, *offset);
    }
    void WriteChar(uint8_t page, int row, int col, uint8_t ch) {
        if (const auto offset = CellOffset(page, row, col)) {
            m_.WriteByte(mode_.text_segment, *offset, ch);
        }
    }
    void WriteCell(uint8_t page, int row, int col, uint8_t ch, uint8_t attr) {
        if (const auto offset = CellOffset(page, row, col)) {
            m_.WriteByte(mode_.text_segment, *offset, ch);
            m_.WriteByte(mode_.text_segment, static_cast<uint16_t>(*offset + 1), attr);
        }
    }

    // Graphics cells: the glyph of `code` from the ROM font of the cell height, in `colour` on
    // colour 0 (bit 7 of the colour: combined by XOR instead). Off-screen cells are skipped.
    void DrawGlyph(int row, int col, uint8_t code, uint8_t colour);
    // The code whose ROM glyph matches the cell's pixels that are not colour 0; 0 if none.
    uint8_t MatchGlyph(int row, int col) const;

    // Scrolls the window (top, left)-(bottom, right) by `lines` rows, up or down; 0 lines, or
    // more than the window holds, blanks it. Text fills with blanks in `fill`; graphics fills
    // with colour `fill`.
    void Scroll(bool up, int lines, int top, int left, int bottom, int right, uint8_t fill);

  private:
    static uint16_t CursorSlot(uint8_t page) {
        return static_cast<uint16_t>(kBdaCursorPos + 2 * (page & 7));
    }
    // Row `dest` of a text window from row `source`, or (source < 0) blanks in `fill`.
    void ScrollTextRow(int dest, int source, int left, int right, uint8_t fill);
    // One cell row of graphics: copied from `source`, or filled when `source` is -1.
    void ScrollGraphicsRow(int dest, int source, int left, int right, uint8_t colour);

    Machine& m_;
    const DisplayMode& mode_;
};

}  // namespace pc
