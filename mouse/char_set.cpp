/*
 * Passes a caller's glyph table to the video BIOS in registers, so the table must already lie at
 * the given real-mode address.
 */
#include "mouse/char_set.h"

#include "platform/seam/bios_data.h"
#include "platform/seam/seam.h"

namespace demo {

void LoadCharSet(const uint16_t& TableSegment, const uint16_t& TableOffset, const int16_t& Count,
                 const int16_t& FirstCode, const int16_t& BytesPerGlyph, const int16_t& Block) {
    pc::Registers load;
    load.ax = 0x1100;  // user characters, character height unchanged
    load.es = TableSegment;
    load.bp = TableOffset;
    load.cx = static_cast<uint16_t>(Count);
    load.dx = static_cast<uint16_t>(FirstCode);
    // Only the low byte of the height and of the block gets through: 256 would arrive as 0.
    load.set_bh(static_cast<uint8_t>(BytesPerGlyph));
    load.set_bl(static_cast<uint8_t>(Block));
    pc::Interrupt(pc::kVideoInterrupt, load);

    // Block 0 for either value of attribute bit 3.
    pc::Interrupt(pc::kVideoInterrupt, 0x1103, 0x0000);
}

}  // namespace demo
