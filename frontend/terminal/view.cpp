/*
 * Reads character and attribute words from the machine's video memory and fills a grid of terminal
 * cells from them. CaptureText walks the grid, lays the mouse cursor over its cell, decodes the
 * colours and leaves the choice of character to a Characters object that lives for that one
 * capture. The text cursor is worked out last, from the CRTC registers.
 */
#include "frontend/terminal/view.h"

#include <cstring>

#include "frontend/common/dumps.h"
#include "frontend/terminal/lookalike.h"
#include "platform/host/scanout.h"
#include "platform/machine/machine.h"
#include "platform/machine/rom_fonts.h"

namespace front::term {
namespace {

constexpr uint8_t kMonoMode = 7;

// Glyphs lie `height` bytes apart, so code 65 at height 16 starts at byte 1040. A null result
// means there is no ROM shape to compare with.
const uint8_t* RomGlyph(int height, uint8_t code) {
    switch (height) {
        case 8:
            return pc::kRomFont8x8 + code * 8;
        case 14:
            return pc::kRomFont8x14 + code * 14;
        case 16:
            return pc::kRomFont8x16 + code * 16;
        default:
            return nullptr;
    }
}

// The character a cell shows: per character-generator block and code, worked out once a capture.
class Characters {
  public:
    explicit Characters(const pc::VideoAdapter& adapter) : adapter_(adapter) {
        const uint8_t map = adapter.sequencer.character_map;
        // Bits 0-1 and bit 4 form the block for attributes with bit 3 clear; bits 2-3 and bit 5
        // form the one for bit 3 set. A map of 0x12 gives blocks 6 and 0.
        blocks_[0] = (map & 0x03) | ((map >> 2) & 0x04);
        blocks_[1] = ((map >> 2) & 0x03) | ((map >> 3) & 0x04);
    }

    void Set(Cell& cell, uint8_t code, uint8_t attribute) {
        const int select = attribute & 0x08 ? 1 : 0;
        std::string& known = known_[select][code];
        // A separate flag is needed because an empty string is also a valid answer.
        if (!looked_[select][code]) {
            looked_[select][code] = true;
            const int height = adapter_.mode.cell_height;
            const uint8_t* glyph = adapter_.glyph(blocks_[select], code);
            const uint8_t* rom = RomGlyph(height, code);
            if (rom != nullptr && std::memcmp(glyph, rom, static_cast<size_t>(height)) != 0) {
                known = GlyphLookalike(glyph, height);
            }
        }
        cell.SetText(known.empty() ? Cp437ToUtf8(code) : std::string_view(known));
    }

  private:
    const pc::VideoAdapter& adapter_;
    int blocks_[2];
    bool looked_[2][256] = {};
    std::string known_[2][256];  // the look-alike of a changed shape; empty: the ROM's own
};

}  // namespace

void CaptureText(const pc::Machine& machine, TextPicture& picture) {
    const pc::VideoAdapter& adapter = machine.adapter();
    const pc::DisplayMode& mode = adapter.mode;
    const bool monochrome = mode.bios_mode == kMonoMode;
    const auto mouse = machine.mouse().text_cursor(machine);
    Characters characters(adapter);
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const auto offset = static_cast<uint16_t>((row * mode.columns + column) * 2);
            uint16_t word = machine.memory().ReadWord(mode.text_segment, offset);
            // Applied before the word is split, so the masks can change both character and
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
    const uint8_t start = adapter.crtc.cursor_start;
    const int location = adapter.crtc.cursor_location;
    if (!(start & 0x20) && (start & 0x1F) <= (adapter.crtc.cursor_end & 0x1F) &&
        location < mode.columns * kRows && mode.columns == kColumns) {
        // Location 165 becomes row 2, column 5; dividing by kColumns holds only because the mode
        // was checked to be that wide.
        picture.cursor = std::pair<int, int>{location / kColumns, location % kColumns};
    }
}

}  // namespace front::term
