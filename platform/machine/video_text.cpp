// The video BIOS's text and pixel services: scrolling, characters, pixels and the teletype.
#include <cstddef>
#include <optional>

#include "platform/machine/machine.h"
#include "platform/machine/video_bios.h"
#include "platform/machine/video_screen.h"

namespace pc {

// AL lines, BH fill, CH, CL top left, DH, DL bottom right.
void VideoBios::Scroll(Machine& machine, Registers& regs, Direction direction) {
    BiosScreen(machine).Scroll(direction == Direction::kUp, regs.al(), regs.ch(), regs.cl(),
                               regs.dh(), regs.dl(), regs.bh());
}

// AL the character and AH the attribute at the cursor of page BH; in the graphics mode AL the
// character whose glyph the cell shows.
void VideoBios::ReadCharacter(Machine& machine, Registers& regs) {
    BiosScreen screen(machine);
    const Cursor c = screen.cursor(regs.bh());
    if (screen.graphics()) {
        regs.ax = screen.MatchGlyph(c.row, c.col);
    } else {
        regs.ax = screen.ReadCell(regs.bh(), c.row, c.col);
    }
}

// Character AL (with attribute BL, or colour BL in the graphics mode) CX times from the cursor of
// page BH on; the cursor stays.
void VideoBios::WriteCharacters(Machine& machine, Registers& regs, Writes writes) {
    BiosScreen screen(machine);
    const Cursor c = screen.cursor(regs.bh());
    const int columns = screen.columns();
    // Cell by cell along the rows, counted on rather than divided out at every cell (a program
    // writes its text a character at a time); a cursor column past the row's end is in a row below.
    int row = c.row, col = c.col;
    if (col >= columns) {
        row += col / columns;
        col %= columns;
    }
    for (int i = 0; i < regs.cx; ++i) {
        if (screen.graphics()) {
            if (row >= screen.rows()) break;
            screen.DrawGlyph(row, col, regs.al(), regs.bl());
        } else {
            if (!screen.CellOffset(regs.bh(), row, col)) break;
            if (writes == Writes::kCharacterAndAttribute) {
                screen.WriteCell(regs.bh(), row, col, regs.al(), regs.bl());
            } else {
                screen.WriteChar(regs.bh(), row, col, regs.al());
            }
        }
        if (++col == columns) {
            col = 0;
            ++row;
        }
    }
}

namespace {

// Where pixel (CX, DX) of the graphics mode lies: its byte in each plane and its bit there.
struct PixelPlace {
    std::size_t offset;
    uint8_t bit;
};

std::optional<PixelPlace> PixelAt(const Machine& machine, const Registers& regs) {
    const DisplayMode& mode = machine.adapter().mode;
    if (!mode.graphics || regs.cx >= mode.width || regs.dx >= mode.height) return std::nullopt;
    return PixelPlace{static_cast<std::size_t>(regs.dx) * (mode.width / 8) + regs.cx / 8,
                      static_cast<uint8_t>(0x80 >> (regs.cx & 7))};
}

}  // namespace

// AL colour (bit 7: combined by XOR), CX column, DX row.
void VideoBios::WritePixel(Machine& machine, Registers& regs) {
    const std::optional<PixelPlace> place = PixelAt(machine, regs);
    if (!place) return;
    auto& adapter = machine.adapter();
    for (int p = 0; p < 4; ++p) {
        uint8_t& byte = adapter.WritablePlane(p)[place->offset];
        const bool ink = (regs.al() >> p) & 1;
        if (regs.al() & 0x80) {
            if (ink) byte ^= place->bit;
        } else {
            byte = static_cast<uint8_t>(ink ? byte | place->bit : byte & ~place->bit);
        }
    }
}

// AL the colour of pixel (CX, DX).
void VideoBios::ReadPixel(Machine& machine, Registers& regs) {
    const std::optional<PixelPlace> place = PixelAt(machine, regs);
    if (!place) return;
    uint8_t colour = 0;
    for (int p = 0; p < 4; ++p) {
        if (machine.adapter().plane(p)[place->offset] & place->bit) {
            colour = static_cast<uint8_t>(colour | 1 << p);
        }
    }
    regs.set_al(colour);
}

// AL the character (bell, backspace, line feed and carriage return act), BL the colour in the
// graphics mode; on the active page.
void VideoBios::Teletype(Machine& machine, Registers& regs) {
    BiosScreen screen(machine);
    const uint8_t page = screen.active_page();
    Cursor c = screen.cursor(page);
    auto line_feed = [&] {
        if (c.row + 1 < screen.rows()) {
            ++c.row;
            return;
        }
        // The new last row takes the attribute found at the cursor on the last row.
        const uint8_t fill =
            screen.graphics()
                ? 0
                : static_cast<uint8_t>(screen.ReadCell(page, screen.rows() - 1, c.col) >> 8);
        screen.Scroll(true, 1, 0, 0, screen.rows() - 1, screen.columns() - 1, fill);
        c.row = static_cast<uint8_t>(screen.rows() - 1);
    };
    switch (regs.al()) {
        case 0x07:
            ++bells_;
            return;
        case 0x08:
            if (c.col > 0) --c.col;
            break;
        case 0x0A:
            line_feed();
            break;
        case 0x0D:
            c.col = 0;
            break;
        default:
            if (screen.graphics()) {
                screen.DrawGlyph(c.row, c.col, regs.al(), regs.bl() & 0x0F);
            } else {
                screen.WriteChar(page, c.row, c.col, regs.al());
            }
            if (++c.col >= screen.columns()) {
                c.col = 0;
                line_feed();
            }
            break;
    }
    screen.SetCursor(page, c);
}

}  // namespace pc
