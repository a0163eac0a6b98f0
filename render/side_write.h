// The glyph renderer: a string drawn from a font in one of twelve styles on the 640x350
// screen. Only ink is drawn; every character advances 8 pixels from the reference point.
#pragma once

#include <cstdint>

#include "display/strings.h"

namespace demo {

// DrawStyle values; any other value draws nothing.
constexpr int16_t kSideUp = 1, kItalicSideUp = 2, kVertical = 3, kSideDown = 4, kItalicSideDown = 5,
                  kBigSideUp = 6, kBigItalicSideUp = 7, kBigVertical = 8, kNormal = 9,
                  kNormalItalic = 10, kBig = 11, kBigItalic = 12;

void SideWrite(const String& Text, const int16_t& X, const int16_t& Y, const int16_t& Color,
               const int16_t& Style, const int16_t& Height, const String& GlyphBytes,
               const int16_t& FirstCode, const int16_t& GlyphCount);
// The pixel-by-pixel styles (all but 3, 9 and 11); called by SideWrite only.
void SideWritePixels(const String& Text, const int16_t& X, const int16_t& Y, const int16_t& Color,
                     const int16_t& Style, const int16_t& Height, const String& GlyphBytes,
                     const int16_t& FirstCode, const int16_t& GlyphCount);

// Byte n (from 1) as 0 to 255, or -1 when there is none.
int16_t CharCodeAt(const String& Text, const int16_t& N);
int16_t FirstCharCode(const String& Text);
int16_t LastCharCode(const String& Text);
// -1 when bit Index (unsigned, from the top bit of the first byte) is 1, else 0; a bit past
// the end of the string is 0.
int16_t TestBit(const String& Text, const int16_t& Index);

}  // namespace demo
