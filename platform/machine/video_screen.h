// The video BIOS's view of the screen: cursors and text cells from the BIOS data area and text
// memory, glyph cells and scrolling in the graphics mode. Read afresh on every call.
#pragma once

#include <cstdint>
#include <optional>

namespace pc {

class Machine;
struct DisplayMode;

struct Cursor {
    uint8_t row = 0;
    uint8_t col = 0;
};

class BiosScreen {
  public:
    // Text video memory that the BIOS writes: 32 KiB from the text segment.
    static constexpr uint32_t kTextBufferBytes = 0x8000;
    static constexpr uint8_t kBlank = 0x20;

    explicit BiosScreen(Machine& machine);

    int rows() const;
    int columns() const;
    bool graphics() const;

    uint8_t active_page() const;
    Cursor cursor(uint8_t page) const;
    // Also moves the CRTC's cursor when `page` is the active page of a text mode.
    void SetCursor(uint8_t page, Cursor c);

    // Text cells. A cell that lies outside the text buffer is neither read nor written.
    std::optional<uint16_t> CellOffset(uint8_t page, int row, int col) const;
    uint16_t ReadCell(uint8_t page, int row, int col) const;
    void WriteChar(uint8_t page, int row, int col, uint8_t ch);
    void WriteCell(uint8_t page, int row, int col, uint8_t ch, uint8_t attr);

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
    // One cell row of graphics: copied from `source`, or filled when `source` is -1.
    void ScrollGraphicsRow(int dest, int source, int left, int right, uint8_t colour);

    Machine& m_;
    const DisplayMode& mode_;
};

}  // namespace pc
