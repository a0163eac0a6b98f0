/*
 * Turns the machine's text memory into the cells of a TextPicture. CaptureText splits each 16-bit
 * cell word into code and attribute, and a Characters cache picks the text while the attribute
 * gives colours, blink and underline. The cache lives for one capture, so a shape the program
 * loads later shows up in the next one.
 */
#include "frontend/terminal/view.h"

#include <cstring>
#include <optional>
#include <utility>

#include "frontend/common/dumps.h"
#include "frontend/terminal/lookalike.h"
#include "platform/host/machine_handle.h"
#include "platform/host/scanout.h"

namespace front::term {
namespace {

constexpr uint8_t kMonoMode = 7;

// The character a cell shows: per character map (attribute bit 3) and code, worked out once a
// capture.
class Characters {
  public:
    Characters(const pc::MachineHandle& machine, Lookalikes lookalikes)
        : machine_(machine), lookalikes_(lookalikes) {}

    void Set(Cell& cell, uint8_t code, uint8_t attribute) {
        // Attribute 0x1F selects 1 and 0x17 selects 0. Other attribute bits are not part of the
        // key, so the glyph must not depend on them.
        const int select = attribute & 0x08 ? 1 : 0;
        std::string& known = known_[select][code];
        if (!looked_[select][code]) {
            looked_[select][code] = true;
            const int height = machine_.mode().cell_height;
            const uint8_t* glyph = machine_.Glyph(code, attribute);
            const uint8_t* rom = machine_.RomGlyph(code);
            // Without a ROM glyph to compare with, `known` stays empty and the cell falls back to
            // the code page 437 character.
            if (rom != nullptr && std::memcmp(glyph, rom, static_cast<size_t>(height)) != 0) {
                known = GlyphLookalike(glyph, height, lookalikes_);
            }
        }
        cell.SetText(known.empty() ? Cp437ToUtf8(code) : std::string_view(known));
    }

  private:
    const pc::MachineHandle& machine_;
    Lookalikes lookalikes_;
    // Kept apart from known_, where empty is also a valid result; without it unchanged shapes
    // would be compared again for each cell.
    bool looked_[2][256] = {};
    std::string known_[2][256];  // the look-alike of a changed shape; empty: the ROM's own
};

}  // namespace

void CaptureText(const pc::MachineHandle& machine, TextPicture& picture, Lookalikes lookalikes) {
    const pc::DisplayMode& mode = machine.mode();
    const bool monochrome = mode.bios_mode == kMonoMode;
    const std::optional<pc::MouseCell> mouse = machine.mouse_cell();
    Characters characters(machine, lookalikes);
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            uint16_t word = machine.Cell(row, column);
            // Applied before the split, so the masks can change the character as well as the
            // colours.
            if (mouse && mouse->row == row && mouse->col == column) word = mouse->Apply(word);
            const auto code = static_cast<uint8_t>(word);
            const auto attribute = static_cast<uint8_t>(word >> 8);
            const pc::AttributeColours colours = pc::DecodeAttribute(attribute, monochrome);
            Cell& cell = picture.at(row, column);
            characters.Set(cell, code, attribute);
            cell.fg = static_cast<uint8_t>(colours.fg);
            cell.bg = static_cast<uint8_t>(colours.bg);
            cell.blink = (attribute & 0x80) != 0;
            cell.underline = colours.underline;
        }
    }
    // The hardware cursor: start line bit 5 hides it, as does an end line above the start.
    picture.cursor.reset();
    const pc::HardwareCursor cursor = machine.hardware_cursor();
    const int location = cursor.location;
    // The position becomes a row and column by kColumns, so a mode of another width gets no
    // cursor. With 80 columns, location 170 is row 2, column 10.
    if (!cursor.hidden() && (cursor.start & 0x1F) <= (cursor.end & 0x1F) &&
        location < mode.columns * kRows && mode.columns == kColumns) {
        picture.cursor = std::pair<int, int>{location / kColumns, location % kColumns};
    }
}

}  // namespace front::term
