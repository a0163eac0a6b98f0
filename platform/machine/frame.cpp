/*
 * Packs colours into 32-bit pixels whose bytes lie in memory as red, green, blue and FFh, and
 * supplies the sixteen palette colours in that form.
 */
#include "platform/host/frame.h"

#include <array>
#include <cstring>

namespace pc {

uint32_t RgbPixel(int red, int green, int blue) {
    // Each channel keeps only its low 8 bits: 256 becomes 0, not 255.
    const uint8_t bytes[4] = {static_cast<uint8_t>(red), static_cast<uint8_t>(green),
                              static_cast<uint8_t>(blue), 0xFF};
    uint32_t pixel;
    std::memcpy(&pixel, bytes, sizeof pixel);  // byte order in memory, whatever the host's
    return pixel;
}

uint32_t PaletteColour(int index) {
    // clang-format off
    static constexpr std::array<std::array<uint8_t, 3>, 16> kRgb = {{
        {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
        {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
        {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
        {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
    }};
    // clang-format on
    const auto& rgb = kRgb[static_cast<size_t>(index) & 15];
    // The mask keeps every index inside the table: 16 wraps to 0, -1 to 15.
    return RgbPixel(rgb[0], rgb[1], rgb[2]);
}

}  // namespace pc
