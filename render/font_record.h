// A font as the renderer draws it: glyphs 8 pixels wide, one byte per row, top row first,
// bit 7 the leftmost pixel, glyphs in code order with nothing between them.
#pragma once

#include <cstdint>

#include "display/strings.h"

namespace demo {

struct FontRecord {
    int16_t Height = 0;      // rows per glyph, also bytes per glyph
    int16_t FirstCode = 0;   // character code of the first glyph
    int16_t GlyphCount = 0;  // number of glyphs
    String GlyphBytes;       // GlyphCount x Height bytes
};

}  // namespace demo
