// An RGBA picture of the screen, as the scanout makes it.
#pragma once

#include <cstdint>
#include <vector>

namespace pc {

struct Frame {
    int width = 0;
    int height = 0;
    // One pixel per element, bytes R, G, B, A in memory order.
    std::vector<uint32_t> pixels;
};

// A Frame pixel of these red, green and blue levels, opaque.
uint32_t RgbPixel(int red, int green, int blue);
// The standard 16 colours as Frame pixels.
uint32_t PaletteColour(int index);

}  // namespace pc
