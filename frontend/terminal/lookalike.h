// A terminal cannot load glyphs: a character whose shape the program replaced is shown as the
// Unicode character that looks most like the new shape.
#pragma once

#include <cstdint>
#include <string>

namespace front::term {

// The look-alike of a glyph shown `height` scan lines high, as UTF-8. `rows` holds the glyph as
// the character generator stores it: at least 16 scan lines, top first, bit 7 the leftmost dot.
// The pictures of the demo's mouse cursor shapes by what they show, any other shape as the block
// or sextant character closest to its ink.
std::string GlyphLookalike(const uint8_t* rows, int height);

}  // namespace front::term
