// The 30 mouse cursor shapes that the mouse section loads over the codes 224-253.
#pragma once

#include <cstdint>

namespace demo {

constexpr int16_t kFirstCursorCode = 224;
constexpr int16_t kCursorGlyphCount = 30;
constexpr int16_t kCursorGlyphBytes = 16;

// Glyph i is the shape of code 224 + i, 16 scan lines, top first, bit 7 leftmost.
extern const uint8_t CursorGlyphs[kCursorGlyphCount * kCursorGlyphBytes];

void LoadCursorGlyphs();

}  // namespace demo
