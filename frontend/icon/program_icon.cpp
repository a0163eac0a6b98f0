/*
 * Builds a square picture by looking each pixel up in two cursor glyphs set side by side and
 * colouring it as foreground or background.
 */
#include "frontend/icon/program_icon.h"

#include <cstddef>
#include <cstdint>

#include "mouse/cursor_glyphs.h"

namespace front {
namespace {

constexpr int kCells[] = {224, 228};  // arrow pointer, hourglass with sand
constexpr int kForeground = 14;       // yellow
constexpr int kBackground = 1;        // blue

bool Lit(int x, int y) {
    const int code = kCells[x / 8];
    const uint8_t row =
        demo::CursorGlyphs[(code - demo::kFirstCursorCode) * demo::kCursorGlyphBytes + y];
    // The top bit is the leftmost pixel: x = 10 falls in the second cell and tests 0x80 >> 2 =
    // 0x20.
    return (row & (0x80 >> (x % 8))) != 0;
}

}  // namespace

pc::Frame ProgramIcon(int size) {
    pc::Frame frame;
    frame.width = size;
    frame.height = size;
    frame.pixels.resize(static_cast<size_t>(size) * static_cast<size_t>(size));
    // At 64 the scale is 4; a positive size below kIconBase would make it 0, the divisor below.
    const int scale = size / kIconBase;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const bool lit = Lit(x / scale, y / scale);
            frame.pixels[static_cast<size_t>(y * size + x)] =
                pc::PaletteColour(lit ? kForeground : kBackground);
        }
    }
    return frame;
}

}  // namespace front
