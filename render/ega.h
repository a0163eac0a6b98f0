// Drawing on the 640x350 16-colour screen (mode 10h) through the EGA's write mode 2 and bit
// mask, so that only the selected pixels take the colour. Arguments by value.
#pragma once

#include <cstdint>

namespace demo {

constexpr int16_t kScreenWidth = 640;
constexpr int16_t kScreenHeight = 350;

struct EgaState {
    uint16_t VideoSegment = 0xA000;
    uint16_t BytesPerLine = 80;
    uint16_t PageOffset = 0;
    uint8_t CurrentMode = 0;  // the BIOS mode ClearVideoMemory noted; 0 until it notes one
};
EgaState& Ega();
void ResetEga();

// Pixel (X, Y) takes the colour (low 4 bits). Points off the screen change nothing.
void PlotPixel(int16_t X, int16_t Y, int16_t Color);
// The video byte that holds pixel (X, Y), 16-bit wrapped; Mask receives the pixel's bit in it.
uint16_t PixelAddress(int16_t X, int16_t Y, int16_t& Mask);
// The pixels of byte Address whose bit is set in Mask (low 8 bits) take the colour.
void PutMaskedByte(uint16_t Address, int16_t Mask, int16_t Color);
// Sequencer and graphics controller back to the BIOS defaults of the planar modes.
void ResetEgaRegisters();
// The current graphics mode's video memory set to colour 0.
void ClearVideoMemory();

}  // namespace demo
