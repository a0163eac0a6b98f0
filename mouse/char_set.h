// The character-generator load that every font the program loads into the text character set
// goes through: INT 10h AX=1100h, then AX=1103h so that block 0 is the one shown.
#pragma once

#include <cstdint>

namespace demo {

// Table at TableSegment:TableOffset, Count glyphs of BytesPerGlyph scan lines, replacing the
// codes from FirstCode on in character-generator block Block.
void LoadCharSet(const uint16_t& TableSegment, const uint16_t& TableOffset, const int16_t& Count,
                 const int16_t& FirstCode, const int16_t& BytesPerGlyph, const int16_t& Block);

}  // namespace demo
