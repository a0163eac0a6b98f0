/*
 * Draws by programming the graphics controller through index/value word writes and then touching
 * video memory. One shared EgaState supplies the segment, line width and page offset, so a change
 * made through Ega() moves the next draw. The drawing functions select write mode 2 and a bit
 * mask, and put back mode 0 and mask 0xFF before returning, which leaves the registers ready for
 * plain byte writes.
 */
#include "render/ega.h"

#include "display/console.h"
#include "platform/seam/bios_data.h"
#include "platform/seam/seam.h"

namespace demo {

namespace {

EgaState ega;

constexpr uint16_t kSequencer = 0x3C4;
constexpr uint16_t kGraphicsController = 0x3CE;

// Register indexes.
constexpr uint8_t kMapMask = 2;         // sequencer
constexpr uint8_t kEnableSetReset = 1;  // graphics controller from here on
constexpr uint8_t kColourCompare = 2;
constexpr uint8_t kDataRotate = 3;
constexpr uint8_t kMode = 5;
constexpr uint8_t kColourDontCare = 7;
constexpr uint8_t kBitMask = 8;

constexpr uint8_t kWriteMode0 = 0x00;
constexpr uint8_t kWriteMode2 = 0x02;

void SetRegister(uint16_t port, uint8_t index, uint8_t value) {
    pc::OutWord(port, static_cast<uint16_t>(index | value << 8));
}

void SetGraphics(uint8_t index, uint8_t value) {
    SetRegister(kGraphicsController, index, value);
}

// With 80 bytes per line and page offset 0, pixel (100, 2) gives 2 * 80 + 12 = 172; its mask from
// PixelMask is 0x80 >> 4 = 0x08.
uint16_t ByteOffset(int16_t x, int16_t y) {
    return static_cast<uint16_t>(static_cast<uint16_t>(y) * ega.BytesPerLine +
                                 (static_cast<uint16_t>(x) >> 3) + ega.PageOffset);
}

uint8_t PixelMask(int16_t x) {
    return static_cast<uint8_t>(0x80 >> (x & 7));
}

// Write mode 2: a read loads the latches, the write gives the masked pixels the colour and
// writes the other pixels back from the latches.
void WriteThroughLatches(uint16_t address, int16_t color) {
    static_cast<void>(pc::PeekByte(ega.VideoSegment, address));
    pc::PokeByte(ega.VideoSegment, address, static_cast<uint8_t>(color & 0x0F));
}

}  // namespace

EgaState& Ega() {
    return ega;
}

void ResetEga() {
    ega = EgaState{};
}

void PlotPixel(int16_t X, int16_t Y, int16_t Color) {
    // Without this test X = 640 would plot into the first byte of the next line.
    if (X < 0 || X >= kScreenWidth || Y < 0 || Y >= kScreenHeight) return;
    const uint16_t address = ByteOffset(X, Y);
    SetGraphics(kMode, kWriteMode2);
    SetGraphics(kBitMask, PixelMask(X));
    WriteThroughLatches(address, Color);
    SetGraphics(kBitMask, 0xFF);
    SetGraphics(kMode, kWriteMode0);
}

// Checks no bounds: a point off the screen still yields an address, so the caller must clip first.
uint16_t PixelAddress(int16_t X, int16_t Y, int16_t& Mask) {
    Mask = PixelMask(X);
    return ByteOffset(X, Y);
}

void PutMaskedByte(uint16_t Address, int16_t Mask, int16_t Color) {
    SetGraphics(kMode, kWriteMode2);
    SetGraphics(kBitMask, static_cast<uint8_t>(Mask));
    WriteThroughLatches(Address, Color);
    SetGraphics(kBitMask, 0xFF);
    SetGraphics(kEnableSetReset, 0x00);
    SetGraphics(kMode, kWriteMode0);
}

void ResetEgaRegisters() {
    SetRegister(kSequencer, kMapMask, 0x0F);
    SetGraphics(kEnableSetReset, 0x00);
    SetGraphics(kColourCompare, 0x00);
    SetGraphics(kDataRotate, 0x00);
    SetGraphics(kBitMask, 0xFF);
    SetGraphics(kColourDontCare, 0x0F);
    SetGraphics(kMode, kWriteMode0);
}

void ClearVideoMemory() {
    if (ega.CurrentMode == 0) {
        RegisterRecord regs;
        regs.AX = 0x0F00;  // get current video mode
        CallInterrupt(pc::kVideoInterrupt, regs);
        // The cast keeps AL, the mode, and drops the column count in AH. A noted mode is not asked
        // for again, so it must be reset when the mode changes.
        ega.CurrentMode = static_cast<uint8_t>(regs.AX);
        if (ega.CurrentMode == 0) return;
    }
    uint32_t count = 28000;  // 640 x 350 / 8
    if (ega.CurrentMode > 0x12) {
        count = 64000;  // 320 x 200, a byte per pixel
    } else if (ega.CurrentMode >= 0x11) {
        count = 38400;  // 640 x 480 / 8
    }
    // Counts from the start of the segment, whatever PageOffset says. The largest count, 64000,
    // fits 16 bits, so the offset does not wrap.
    for (uint32_t offset = 0; offset < count; ++offset) {
        pc::PokeByte(ega.VideoSegment, static_cast<uint16_t>(offset), 0);
    }
}

}  // namespace demo
