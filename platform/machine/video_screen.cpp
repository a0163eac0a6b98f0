/*
 * Turns cursor moves, glyph drawing, glyph lookup and window scrolls into writes and reads of the
 * BIOS data area, text memory and the four bit planes. The cursor's stored position is per page,
 * while the CRTC holds a single one, so the two are updated together only for the page on show.
 * Drawing and matching index the same ROM font by the mode's cell height, which lets a glyph drawn
 * in a non-zero colour on colour 0 be looked up again. Scrolling fixes the order of rows first,
 * then hands each to a text or a graphics helper.
 */
#include "platform/machine/video_screen.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "platform/machine/machine.h"
#include "platform/seam/bios_data.h"

namespace pc {

void BiosScreen::SetCursor(uint8_t page, Cursor c) {
    m_.memory().WriteWord(kBiosDataSegment, CursorSlot(page),
                          static_cast<uint16_t>(c.row << 8 | c.col));
    // A hidden page keeps its new position in the data area alone.
    if ((page & 7) != active_page() || graphics()) return;
    auto& crtc = m_.adapter().crtc;
    const uint16_t page_start = m_.memory().ReadWord(kBiosDataSegment, kBdaPageStart);
    // The page start is in bytes but the CRTC counts cells of two bytes, hence the halving: start
    // 1000h, row 2, column 5 of 80 gives 2048 + 165 = 2213.
    const uint16_t location = static_cast<uint16_t>(page_start / 2 + c.row * columns() + c.col);
    crtc.cursor_location = location;
}

void BiosScreen::DrawGlyph(int row, int col, uint8_t code, uint8_t colour) {
    if (row < 0 || row >= rows() || col < 0 || col >= columns()) return;
    const int height = mode_.cell_height;
    const int stride = mode_.width / 8;
    const uint32_t font = Memory::Linear(kVideoRomSegment, VideoBios::RomFontOffset(height));
    auto& adapter = m_.adapter();
    for (int line = 0; line < height; ++line) {
        const uint8_t bits = m_.memory().Read(font + static_cast<uint32_t>(code) * height + line);
        const std::size_t offset = static_cast<std::size_t>(row * height + line) * stride + col;
        if (offset >= VideoAdapter::kPlaneSize) return;
        for (int p = 0; p < 4; ++p) {
            const uint8_t ink = (colour >> p) & 1 ? bits : 0;
            uint8_t& byte = adapter.WritablePlane(p)[offset];
            // Colour 05h puts the glyph in planes 0 and 2 and zeroes the cell in 1 and 3, erasing
            // what was there. With bit 7 set, planes without ink stay as they are, and drawing the
            // same glyph twice restores the cell.
            byte = colour & 0x80 ? static_cast<uint8_t>(byte ^ ink) : ink;
        }
    }
}

uint8_t BiosScreen::MatchGlyph(int row, int col) const {
    if (row < 0 || row >= rows() || col < 0 || col >= columns()) return 0;
    const int height = mode_.cell_height;
    const int stride = mode_.width / 8;
    const uint32_t font = Memory::Linear(kVideoRomSegment, VideoBios::RomFontOffset(height));
    const VideoAdapter& adapter = m_.adapter();
    uint8_t cell[32] = {};
    for (int line = 0; line < height; ++line) {
        const std::size_t offset = static_cast<std::size_t>(row * height + line) * stride + col;
        if (offset >= VideoAdapter::kPlaneSize) return 0;
        // ORing the planes makes a pixel of any non-zero colour count as ink.
        for (int p = 0; p < 4; ++p) cell[line] |= adapter.plane(p)[offset];
    }
    for (int code = 0; code < 256; ++code) {
        bool same = true;
        for (int line = 0; line < height && same; ++line) {
            same =
                m_.memory().Read(font + static_cast<uint32_t>(code * height + line)) == cell[line];
        }
        // The lowest code wins when several glyphs look alike.
        if (same) return static_cast<uint8_t>(code);
    }
    return 0;
}

void BiosScreen::Scroll(bool up, int lines, int top, int left, int bottom, int right,
                        uint8_t fill) {
    bottom = std::min(bottom, rows() - 1);
    right = std::min(right, columns() - 1);
    if (top > bottom || left > right) return;
    const int height = bottom - top + 1;
    if (lines == 0 || lines > height) lines = height;
    // Rows are taken from the edge the content moves towards, so each source is read before it is
    // overwritten. Up by 2 in rows 5-9: 5 to 7 take 7 to 9, then 8 and 9 are filled.
    for (int i = 0; i < height; ++i) {
        const int dest = up ? top + i : bottom - i;
        const int source = up ? dest + lines : dest - lines;
        const bool from_window = i < height - lines;
        if (graphics()) {
            ScrollGraphicsRow(dest, from_window ? source : -1, left, right, fill);
            continue;
        }
        ScrollTextRow(dest, from_window ? source : -1, left, right, fill);
    }
}

void BiosScreen::ScrollTextRow(int dest, int source, int left, int right, uint8_t fill) {
    const uint8_t page = active_page();
    // In pieces, each written to memory as one run; the copy in between keeps the source intact.
    constexpr int kPiece = 128;
    for (int from = left; from <= right; from += kPiece) {
        const auto start = CellOffset(page, dest, from);
        if (!start) return;
        std::array<uint8_t, 2 * kPiece> cells;
        uint32_t count = 0;
        for (int col = from; col <= std::min(right, from + kPiece - 1); ++col, ++count) {
            // A row that runs off the text buffer is cut here, and the cells gathered so far are
            // still written.
            if (!CellOffset(page, dest, col)) break;
            const uint16_t cell = source < 0 ? static_cast<uint16_t>(kBlank | fill << 8)
                                             : ReadCell(page, source, col);
            cells[2 * count] = static_cast<uint8_t>(cell);
            cells[2 * count + 1] = static_cast<uint8_t>(cell >> 8);
        }
        m_.memory().Write(Memory::Linear(mode_.text_segment, *start), cells.data(), 2 * count);
    }
}

void BiosScreen::ScrollGraphicsRow(int dest, int source, int left, int right, uint8_t colour) {
    const int height = mode_.cell_height;
    const int stride = mode_.width / 8;
    auto& adapter = m_.adapter();
    for (int line = 0; line < height; ++line) {
        const std::size_t to = static_cast<std::size_t>(dest * height + line) * stride;
        // For a source of -1 this wraps to a meaningless offset, which the fill branch below never
        // uses.
        const std::size_t from = static_cast<std::size_t>(source * height + line) * stride;
        for (int col = left; col <= right; ++col) {
            if (to + col >= VideoAdapter::kPlaneSize) return;
            for (int p = 0; p < 4; ++p) {
                adapter.WritablePlane(p)[to + col] =
                    source < 0 ? static_cast<uint8_t>((colour >> p) & 1 ? 0xFF : 0x00)
                               : adapter.plane(p)[from + col];
            }
        }
    }
}

}  // namespace pc
