// Banner images: run-length encoded rectangles of text cells, painted straight into text video
// memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace demo {

// A cell stream is a sequence of little-endian words: a literal cell (any word but 001Ah), or a
// run record 001Ah, count (low byte, 1 to 80), cell.
constexpr uint16_t kRunMark = 0x001A;
constexpr int kMaxRun = 80;

struct ScreenImage {
    // 1-based, inclusive.
    int16_t Top = 0, Left = 0, Bottom = 0, Right = 0;
    const uint8_t* Stream = nullptr;
    size_t StreamBytes = 0;
};

extern const ScreenImage AdvancedBanner;
extern const ScreenImage MouseBanner;
extern const ScreenImage GraphicsBanner;

// Decodes the stream over the rectangle into text video memory. Reads no byte past
// stream + stream_bytes: a stream that ends early stops the painting, as does a run count of 0
// or above 80; what was written stays.
void PaintScreenImage(const int16_t& Top, const int16_t& Left, const int16_t& Bottom,
                      const int16_t& Right, const uint8_t* stream, const size_t& stream_bytes);

void ShowAdvancedBanner();
void ShowMouseBanner();
void ShowGraphicsBanner();

}  // namespace demo
