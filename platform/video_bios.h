// INT 10h: the video BIOS. It keeps the BIOS data area true and drives the adapter.
#pragma once

#include <cstdint>

#include "platform/registers.h"

namespace pc {

class Machine;

class VideoBios {
public:
    void Reset() { vga_400_lines_ = true; }
    void Interrupt(Machine& machine, Registers& regs);

    // Addresses of the ROM fonts in the video ROM area (segment kVideoRomSegment).
    static constexpr uint16_t kFont8x14Offset = 0x1000;
    static constexpr uint16_t kFont8x8Offset = 0x2000;  // 256 glyphs: 128-255 right behind 0-127
    static constexpr uint16_t kFont8x16Offset = 0x3000;

private:
    bool vga_400_lines_ = true;  // AH=12h BL=30h: scan lines for the next text mode set
};

}  // namespace pc
