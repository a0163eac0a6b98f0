// The scanout's inner loops: a portable form, and one with 32-byte vectors for the CPUs that have
// them (chosen at run time, so one build runs everywhere). Both draw the same pixels.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/host/display_mode.h"

namespace pc {

// Each runs where the one before it does: kWide needs 32-byte vectors (AVX2), kWideBitMatrix
// also the bit-matrix transform (GFNI), which only the planar kernel uses.
enum class ScanKernel { kPortable, kWide, kWideBitMatrix };
// The fastest kernel this CPU runs.
ScanKernel BestScanKernel();

// A row of text cells as the inner loops draw them: one array for each part, so that the colours
// of neighbouring cells load as one vector.
struct TextCells {
    static constexpr int kMax = ScreenGeometry::kMaxColumns;
    std::array<const uint8_t*, kMax> glyph;  // 32 rows each: a glyph's room in the generator
    std::array<uint32_t, kMax> bg;
    std::array<uint32_t, kMax> diff;  // fg ^ bg of the dots as shown now (0 while blinked off)
    std::array<uint8_t, kMax> ninth;  // FFh where the 9th dot copies the 8th (codes C0h-DFh)
};

// How cells' codes and attributes are shown.
struct TextStyle {
    const std::array<uint32_t, 16>* palette;
    const uint8_t* blocks[2];  // glyph 0 of the block for attribute bit 3 clear, set
    bool monochrome;
    bool blink_visible;
};
// The cells of code and attribute `words` [0, count) into `cells`.
void DecodeTextCells(ScanKernel kernel, const TextStyle& style, const uint16_t* words, int count,
                     TextCells& cells);

// Cells [0, count) side by side from `out`, each `cell_width` (8 or 9) pixels by `cell_height`
// (at most 32) lines; `pitch` is the frame's width in pixels.
void DrawTextCells(ScanKernel kernel, int cell_width, const TextCells& cells, int count,
                   int cell_height, uint32_t* out, size_t pitch);

// Two neighbouring pixels from a byte of two colour indices (low nibble on the left).
struct PixelPair {
    uint32_t left;
    uint32_t right;
};
static_assert(sizeof(PixelPair) == 8);

// The sixteen colours of a display in the forms the kernels look them up in.
struct Colours {
    std::array<uint32_t, 16> palette;
    std::array<PixelPair, 256> pairs;
    // Byte c (memory order: R, G, B, A) of each colour, for byte shuffles.
    std::array<std::array<uint8_t, 16>, 4> channels;
    bool opaque;  // every colour's alpha FFh
};
// The pairs and channels from the palette.
void CompleteColours(Colours& colours);

// Lines of the four planes: `lines` lines of `count` bytes, the first at `planes`, each line
// `plane_pitch` bytes past the one before.
struct PlaneLines {
    const uint8_t* planes[4];
    size_t plane_pitch;
    int count;
    int lines;
};
// The lines, 8 pixels a byte (bit 7 on the left), to `out`, each line `pitch` pixels past the one
// before.
void DrawPlanarBytes(ScanKernel kernel, const PlaneLines& lines, const Colours& colours,
                     uint32_t* out, size_t pitch);

}  // namespace pc
