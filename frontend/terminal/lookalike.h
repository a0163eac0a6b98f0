// A terminal cannot load glyphs: a character whose shape the program replaced is shown as the
// Unicode character that looks most like the new shape.
#pragma once

#include <cstdint>
#include <string>

namespace front::term {

// The characters the terminal's fonts can be relied on for.
enum class Lookalikes {
    Quadrants,  // the quadrant and half blocks (U+2580-259F), which common fonts have
    Sextants,   // sextants too (U+1FB00-1FB3B), which few fonts have: only where asked for
    Cp437,      // what a console font of code page 437 has (the Linux console)
};

// The look-alike of a glyph shown `height` scan lines high, as UTF-8. `rows` holds the glyph as
// the character generator stores it: at least 16 scan lines, top first, bit 7 the leftmost dot.
// The pictures of the demo's mouse cursor shapes by what they show (with `Cp437`, stand-ins a
// console font has), any other shape as the block character closest to its ink.
std::string GlyphLookalike(const uint8_t* rows, int height, Lookalikes set = Lookalikes::Quadrants);

}  // namespace front::term
