// The video ROM's fonts in code page 437, one byte per scan line, bit 7 the leftmost dot.
#pragma once

#include <cstdint>

namespace pc {

extern const uint8_t kRomFont8x8[256 * 8];
extern const uint8_t kRomFont8x14[256 * 14];
extern const uint8_t kRomFont8x16[256 * 16];

}  // namespace pc
