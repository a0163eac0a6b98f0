// The video BIOS's ROM fonts captured into byte strings, and the far block copy that moves
// font bytes from wherever they lie into a string's own bytes.
#pragma once

#include <cstdint>

#include "display/console.h"
#include "display/strings.h"

namespace demo {

// Kept for the whole run: every capture starts from the registers the previous one left.
struct FontCaptureState {
    RegisterRecord Registers;
    String WorkString;
};
FontCaptureState& FontCapture();
void ResetFontCapture();

// The ROM glyphs of the codes 0 to 255 for a Height of 16, 14 or 8 (Height x 256 bytes);
// any other Height gives the empty string and raises no interrupt.
String GetRomFont(const int16_t& Height);

// Copies Count bytes, one at a time: upward when Backward is 0, otherwise downward from the
// addresses of the last bytes of both areas. Offsets wrap within their segments.
void BlockCopy(const uint16_t& FromSeg, const uint16_t& FromOff, const uint16_t& ToSeg,
               const uint16_t& ToOff, const uint16_t& Count, const uint16_t& Backward);

}  // namespace demo
