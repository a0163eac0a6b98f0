// The video ROM's fonts in code page 437, one byte per scan line, bit 7 the leftmost dot.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

extern const uint8_t kRomFont8x8[256 * 8];
extern const uint8_t kRomFont8x14[256 * 14];
extern const uint8_t kRomFont8x16[256 * 16];

// The glyphs a nine-dot text mode puts in place of the 8x14 and 8x16 ones: entries of a code and
// its 14 or 16 rows, and a code 0 after the last.
extern const uint8_t kRomAlternates9x14[];
extern const std::size_t kRomAlternates9x14Size;
extern const uint8_t kRomAlternates9x16[];
extern const std::size_t kRomAlternates9x16Size;

}  // namespace pc
